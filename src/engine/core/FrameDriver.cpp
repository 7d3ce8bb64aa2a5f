#include "engine/core/FrameDriver.h"

#include <algorithm>
#include <chrono>

#include "engine/core/Engine.h"

namespace engine {

bool HeadlessDriver::step(Engine& engine, float seconds) {
  engine.frame(seconds);
  return true;
}

int64_t FrameDriver::nowNs() const {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

namespace {
// Frames in a row that drew nothing before the loop may rest: what a frame's
// calls change, a later frame's updates may only then show.
constexpr int kQuietFrames = 3;
// A rest shorter than this is left to the display's pacing.
constexpr double kShortestRest = 0.02;
}  // namespace

void runRealTime(Engine& engine, FrameDriver& driver, const std::function<bool()>& afterFrame, RestTally* tally) {
  RestTally own;
  RestTally& t = tally ? *tally : own;
  int64_t last = driver.nowNs();
  int64_t rested = 0;  // slept on purpose since the last frame
  int quiet = 0;
  for (;;) {
    // Paced to the display; a frame that changed nothing is not drawn (the driver's part).
    driver.waitForNextFrame();
    const int64_t now = driver.nowNs();
    const double busy = double(now - last - rested) / 1e9;
    if (rested > 0) engine.passTime(double(rested) / 1e9);
    last = now;
    rested = 0;
    ++t.frames;
    if (!driver.step(engine, float(std::clamp(busy, 0.0, 0.1)))) return;
    if (afterFrame && !afterFrame()) return;
    quiet = driver.drewLastFrame() ? 0 : quiet + 1;
    if (quiet < kQuietFrames) continue;
    const double rest = engine.restFor();
    if (rest < kShortestRest) continue;
    const int64_t before = driver.nowNs();
    ++t.rests;
    if (driver.restUntilInput(rest)) ++t.byInput;
    rested = driver.nowNs() - before;
    quiet = 0;
  }
}

}  // namespace engine
