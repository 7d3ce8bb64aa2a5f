#pragma once
// What moves the game on by one frame: the headless loop, or the window
// (events in, frame, drawing, present). The script runner and the app's
// main loop drive either through this.
#include <cstdint>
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
  // Whether the last step drew and presented a frame; a driver that cannot
  // tell says it did, and its loop never rests.
  virtual bool drewLastFrame() const { return true; }
  // For the real-time loop at rest: sleeps until input or a window event
  // arrives or `seconds` have passed (infinity: until input); true when
  // something arrived.
  virtual bool restUntilInput(double seconds) {
    (void)seconds;
    return true;
  }
  // The loop's clock (steady, ns).
  virtual int64_t nowNs() const;
};

// The loop of a person playing: frames of real elapsed time (a long stall
// counted as one short frame), paced by the driver, until the window is
// closed or `afterFrame` returns false. A few frames in a row that drew
// nothing, with nothing due (Engine::restFor), and the loop rests until
// input or the next thing due. The time slept passes before the next frame
// (Engine::passTime), so the game's clock, its delayed calls and waits keep
// real time.
struct RestTally {
  long long frames = 0;   // frames run
  long long rests = 0;    // times the loop slept
  long long byInput = 0;  // rests ended by input or a window event (the rest by their time)
};
void runRealTime(Engine& engine, FrameDriver& driver, const std::function<bool()>& afterFrame,
                 RestTally* tally = nullptr);

class HeadlessDriver : public FrameDriver {
 public:
  bool step(Engine& engine, float seconds) override;
  Result<void> screenshot(Engine&, const std::string&) override {
    return fail("screenshots need the window (run without --headless)");
  }
};

}  // namespace engine
