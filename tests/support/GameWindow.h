#pragma once
// The real game in a real window, opened the way `popit` opens it and played
// the way a player plays it: frames drawn through the window, and taps at a
// point of the screen or at the centre of a UI object.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "backends/sdl/WindowDriver.h"
#include "content/GameScene.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"

namespace testing_support {

struct GameWindow {
  static constexpr float kFrame = 1.0f / 60;
  engine::Runtime engine;
  std::unique_ptr<backends::sdl::WindowDriver> driver;

  // Opens the window (540 x 960, the phone's size in points) and the first scene.
  [[nodiscard]] bool openFirstScene() {
    auto opened = backends::sdl::WindowDriver::open(engine, {});
    if (!opened) {
      ADD_FAILURE() << opened.error();
      return false;
    }
    driver = std::move(*opened);
    content::registerGameScenes(engine);
    engine.openScene(content::kFirstScene);
    return true;
  }
  // The first scene, then taps past the loading cover and the welcome into the menu.
  [[nodiscard]] bool openIntoMenu() {
    if (!openFirstScene()) return false;
    frames(100);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
    return true;
  }
  // `n` frames, up to the first the window fails to step.
  void frames(int n) {
    for (int i = 0; i < n; ++i) ASSERT_TRUE(driver->step(engine, kFrame));
  }
  void tapAt(engine::Vec2 p) {
    engine.pointer().moveTo(p);
    engine.pointer().press();
    frames(1);
    engine.pointer().release();
    frames(1);
  }
  void tap(const std::string& path) {
    engine::Object* o = engine.find(path);
    ASSERT_TRUE(o) << path;
    tapAt(engine::uiScreenRect(engine, *o).center());
  }
};

}  // namespace testing_support
