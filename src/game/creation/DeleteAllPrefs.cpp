/*
 * Saved toys, their counter and the player's switches go together in one call.
 */
#include "game/creation/DeleteAllPrefs.h"

#include "engine/core/Engine.h"
#include "engine/store/Prefs.h"

namespace game {

void DeleteAllPrefs::onEnable() { engine().prefs().deleteAll(); }

}  // namespace game
