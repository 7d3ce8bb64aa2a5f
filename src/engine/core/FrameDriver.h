#pragma once
// What moves the game on by one frame: the headless loop, or the window
// (events in, frame, drawing, present). The script runner and the app's
// main loop drive either through this.
#include <functional>
#include <string>

#include "engine/core/Result.h"

namespace engine {

class Engine;

class FrameDriver {
 public:
  virtual ~FrameDriver() = default;
  // Runs one frame of `seconds` of elapsed time; false once the player has
  // closed the window.
  virtual bool step(Engine& engine, float seconds) = 0;
  // Saves what is on the screen as a PNG; fails when it cannot (headless
  // runs draw nothing).
  virtual Result<void> screenshot(Engine& engine, const std::string& path) = 0;
  // For the real-time loop, between frames: sleeps until the next frame is
  // due (the display's refresh), unless presenting the last one already
  // waited for it. Scripted and counted runs never call it.
  virtual void waitForNextFrame() {}
};

// The loop of a person playing: frames of real elapsed time (a long stall
// counted as one short frame), paced by the driver, until the window is
// closed or `afterFrame` returns false.
void runRealTime(Engine& engine, FrameDriver& driver, const std::function<bool()>& afterFrame);

class HeadlessDriver : public FrameDriver {
 public:
  bool step(Engine& engine, float seconds) override;
  Result<void> screenshot(Engine&, const std::string&) override {
    return fail("screenshots need the window (run without --headless)");
  }
};

}  // namespace engine
