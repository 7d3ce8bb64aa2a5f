#pragma once
// Icons drawn at start from signed distances: the play screen's sound
// button, on and off, and the gallery's delete button.
#include <memory>

#include "engine/scene/Render.h"

namespace content {

std::shared_ptr<engine::Sprite> soundSprite(bool on);
std::shared_ptr<engine::Sprite> deleteSprite();

}  // namespace content
