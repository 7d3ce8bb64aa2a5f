#include "app/Game.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <ostream>

#include "app/ScriptRunner.h"
#include "content/DemoScene.h"
#include "platform/Engine.h"
#include "platform/FrameDriver.h"
#include "platform/Log.h"
#include "platform/sdl/Window.h"

namespace app {

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
  engine::Engine engine;
  engine.log().setEcho(options.script.empty());

  content::registerDemoScene(engine);
  std::string first = options.scene.empty() ? content::kDemoScene : options.scene;

  // Declared after the engine, so the window goes before the engine does.
  std::unique_ptr<engine::FrameDriver> driver;
  if (options.headless) {
    driver = std::make_unique<engine::HeadlessDriver>();
  } else {
    engine::sdl::WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    wo.ignoreInput = !options.script.empty();
    std::string why;
    driver = engine::sdl::openWindow(engine, wo, why);
    if (!driver) {
      err << "popit: " << why << "\n";
      return 1;
    }
    if (auto audio = engine::sdl::openAudio(why)) engine.setAudio(std::move(audio));
    else err << "popit: " << why << "\n";
  }
  try {
    engine.openScene(first);
  } catch (const std::exception& e) {
    err << "popit: " << e.what() << "\n";
    return 2;
  }

  if (!options.script.empty()) {
    std::ifstream in(options.script);
    if (!in) {
      err << "popit: cannot read the script \"" << options.script << "\"\n";
      return 2;
    }
    ScriptRunner runner(engine, *driver, out);
    if (!runner.run(in, options.script)) {
      err << "popit: " << runner.error() << "\n";
      return runner.closed() ? 0 : 1;
    }
    return 0;
  }
  if (options.frames >= 0) {
    for (int i = 0; i < options.frames; ++i)
      if (!driver->step(engine, 1.0f / 60)) return 0;
    if (!options.screenshot.empty()) {
      std::string why;
      if (!driver->screenshot(engine, options.screenshot, why)) {
        err << "popit: " << why << "\n";
        return 1;
      }
    }
    return 0;
  }
  // Played by a person: real time, with a long stall counted as one short frame.
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (;;) {
    auto now = Clock::now();
    float elapsed = std::chrono::duration<float>(now - last).count();
    last = now;
    if (!driver->step(engine, std::clamp(elapsed, 0.0f, 0.1f))) break;
  }
  return 0;
}

}  // namespace app
