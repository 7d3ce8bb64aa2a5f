#include "engine/core/FrameDriver.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"

namespace engine {

bool HeadlessDriver::step(Engine& engine, float seconds) {
  engine.frame(seconds);
  return true;
}

void runRealTime(Engine& engine, FrameDriver& driver, const std::function<bool()>& afterFrame) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    // Paced to the display; a frame that changed nothing is not drawn (the driver's part).
    driver.waitForNextFrame();
    auto now = Clock::now();
    float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    if (!driver.step(engine, std::clamp(elapsed, 0.0f, 0.1f))) return;
    if (afterFrame && !afterFrame()) return;
  }
}

}  // namespace engine
