#pragma once
// Pictures decode on the engine's worker thread: frames (with a little real
// time between them) until every load asked for has been handed to the game.
#include <chrono>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/media/PictureLoader.h"

namespace testing_support {

inline void framesUntilPicturesDone(engine::Engine& engine, float dt = 1.0f / 60) {
  auto* loader = dynamic_cast<engine::ThreadedPictureLoader*>(&engine.pictures());
  for (int i = 0; i < 5000; ++i) {
    engine.frame(dt);
    if (!loader || loader->pending() == 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace testing_support
