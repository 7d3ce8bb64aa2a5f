/*
 * Empties the preference store each time the component is enabled.
 */
#include "creation/DeleteAllPrefs.h"

#include "platform/Engine.h"
#include "platform/Prefs.h"

void DeleteAllPrefs::onEnable() { engine().prefs().deleteAll(); }
