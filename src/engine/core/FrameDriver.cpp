/*
 * Runs frames without a window, so a step never reports closing.
 */
#include "engine/core/FrameDriver.h"

#include "engine/core/Engine.h"

namespace engine {

bool HeadlessDriver::step(Engine& engine, float seconds) {
  engine.frame(seconds);
  return true;
}

}  // namespace engine
