/*
 * Runs one engine frame of the given length per step and always returns true.
 */
#include "platform/FrameDriver.h"

#include "platform/Engine.h"

namespace engine {

bool HeadlessDriver::step(Engine& engine, float seconds) {
  engine.frame(seconds);
  return true;
}

}  // namespace engine
