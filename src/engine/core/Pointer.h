#pragma once
// The primary pointer (left mouse button or first touch) and the fingers on
// the screen: plain state the back ends and scripts set between frames.
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace engine {

class Object;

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

// One finger on the screen (Engine::touchDown). Every finger presses the
// collider under it; the primary one is the engine's pointer as well, and
// only that one reaches the UI.
struct Touch {
  int64_t id = 0;
  Pointer pointer;
  bool primary = false;
  bool downOnUi = false;  // went down on a UI element: keeps off the colliders while held
  std::weak_ptr<Object> pressTarget;
};

}  // namespace engine
