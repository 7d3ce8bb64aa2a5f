#pragma once
// The settings card: reduced motion, the music's and the effects' volumes
// and the colour-safe toys, opened from a small button on the menu.
#include "engine/core/Object.h"

namespace game {
class ComfortSettings;
}

namespace content {

// The card (hidden) on the canvas, and its button on the menu.
engine::Object& buildSettings(engine::Object& canvas, engine::Object& menu, game::ComfortSettings& settings);

}  // namespace content
