#include "game/shell/TimeScaleSettings.h"

#include "engine/core/Engine.h"

void TimeScaleSettings::onEnable() { engine().time().timeScale = 0.0f; }
void TimeScaleSettings::onDisable() { engine().time().timeScale = 1.0f; }
