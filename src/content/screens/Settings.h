#pragma once
// The settings card: reduced motion, the music's and the effects' volumes
// the colour-safe toys and the language, opened from a small button on the menu.
#include "engine/core/Object.h"

namespace game {
class ComfortSettings;
class LanguageSettings;
}  // namespace game

namespace content {

// The card (hidden) on the canvas, and its button on the menu.
engine::Object& buildSettings(engine::Object& canvas, engine::Object& menu, game::ComfortSettings& settings,
                              game::LanguageSettings& language);

}  // namespace content
