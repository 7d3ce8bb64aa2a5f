#pragma once
// From the browser's events to the engine, in one place for touch and
// mouse: every finger goes to the engine's touches (which make the first
// one the pointer and take it off the screen when it lifts), and the mouse
// moves the pointer only while no finger is down. Positions are device
// pixels from the canvas's top left.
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
  // After each frame (the engine itself lets lifted fingers go).
  void afterFrame(engine::Engine& engine);

 private:
  int fingers_ = 0;  // down now
};

}  // namespace backends::web
