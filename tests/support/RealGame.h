#pragma once
// The game's own scenes as `popit` opens them, played headless the way a
// player plays them: frames of game time, taps at the centre of UI objects,
// and the way past the loading cover and the welcome into the menu.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/scene/UI.h"
#include "game/shell/MainLoading.h"

namespace testing_support {

struct RealGame {
  static constexpr float kFrame = 1.0f / 60;
  engine::Engine engine;

  RealGame() : RealGame([](engine::Engine&) {}) {}
  // `setUp` gives the engine what `popit` gives it before the first scene
  // opens: a store, settings, device services.
  explicit RealGame(const std::function<void(engine::Engine&)>& setUp) {
    setUp(engine);
    content::registerGameScenes(engine);
    engine.openScene(content::kFirstScene);
  }
  engine::Object& at(const std::string& path) {
    engine::Object* o = engine.find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  // A finger's tap at the centre of a UI object.
  void tap(const std::string& path) {
    engine.pointer().moveTo(engine::uiScreenRect(engine, at(path)).center());
    engine.pointer().press();
    engine.frame(kFrame);
    engine.pointer().release();
    engine.frame(kFrame);
  }
  // Into the game, past the loading cover and the welcome.
  void toMenu() {
    frames(30);
    ASSERT_EQ(engine.scene().name(), game::MainLoading::kGameScene);
    frames(70);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
    ASSERT_FALSE(at("Canvas/LoadingArea").activeSelf());
    ASSERT_FALSE(at("Canvas/WelcomePanel").activeSelf());
  }
};

}  // namespace testing_support
