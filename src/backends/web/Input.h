#pragma once
// From the browser's events to the engine's pointer, in one place for touch
// and mouse: the first finger down is the pointer until it lifts, the
// mouse moves it only while no finger is down, and a lifted finger leaves
// no pointer on the screen once its release has had its frame (events come
// between frames). Positions are device pixels from the canvas's top left.
#include <cstdint>

#include "engine/core/Math.h"

namespace engine {
class Engine;
}

namespace backends::web {

class Input {
 public:
  void fingerDown(engine::Engine& engine, int64_t id, engine::Vec2 at);
  void fingerMove(engine::Engine& engine, int64_t id, engine::Vec2 at);
  void fingerUp(engine::Engine& engine, int64_t id, engine::Vec2 at);
  void mouseMove(engine::Engine& engine, engine::Vec2 at);
  void mouseButton(engine::Engine& engine, engine::Vec2 at, bool down);
  void mouseLeave(engine::Engine& engine);
  // After each frame: a finger lifted before it has had its release handled.
  void afterFrame(engine::Engine& engine);

 private:
  int64_t finger_ = -1;
  bool liftPending_ = false;
};

}  // namespace backends::web
