#pragma once
// Icons drawn at start from signed distances: the play screen's sound
// and buzz buttons, on and off, the gallery's delete button and the
// designer's play mark.
#include <memory>

#include "engine/scene/Render.h"

namespace content {

std::shared_ptr<engine::Sprite> soundSprite(bool on);
// A phone shaking (on) or struck through (off).
std::shared_ptr<engine::Sprite> buzzSprite(bool on);
std::shared_ptr<engine::Sprite> deleteSprite();
// The mark on a button that plays a sound.
std::shared_ptr<engine::Sprite> playSprite();

}  // namespace content
