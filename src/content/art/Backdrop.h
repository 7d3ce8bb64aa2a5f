#pragma once
// The window's backdrop as a picture: the soft wash the renderer draws
// behind a scene from its camera's clear colour, for a full-screen panel
// that must hide what lies beneath it and still look like the bare screen.
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/Render.h"

namespace content {

// For a screen of `aspect` (width over height).
std::shared_ptr<engine::Sprite> backdropSprite(engine::Vec3 clearColor, float aspect);

}  // namespace content
