/*
 * Writes the engine's global time scale, ignoring whatever value it held before.
 */
#include "game/shell/TimeScaleSettings.h"

#include "engine/core/Engine.h"

namespace game {

void TimeScaleSettings::onEnable() { engine().time().timeScale = 0.0f; }
void TimeScaleSettings::onDisable() { engine().time().timeScale = 1.0f; }

}  // namespace game
