#pragma once
// The primary pointer (left mouse button or first touch), the camera that
// casts its ray, and the box colliders the ray hits.
#include "engine/core/Math.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"

namespace engine {

struct Pointer {
  Vec2 position{0.0f};  // screen pixels, origin at the top left
  bool held = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool present = false;  // a mouse over the window, or a finger down

  // Back ends and scripts call these between frames.
  void moveTo(Vec2 p) {
    position = p;
    present = true;
  }
  void press() {
    if (!held) pressedThisFrame = true;
    held = true;
    present = true;
  }
  void release() {
    if (held) releasedThisFrame = true;
    held = false;
  }
};

}  // namespace engine
