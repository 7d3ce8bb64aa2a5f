#pragma once
// The game's own scenes as `popit` opens them, played headless the way a
// player plays them: frames of game time, taps at the centre of UI objects,
// and the way past the loading cover and the welcome into the menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "game/shell/MainLoading.h"

namespace testing_support {

struct RealGame {
  static constexpr float kFrame = 1.0f / 60;
  engine::Runtime engine;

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
  // A finger's drag from `from` to `to` (screen pixels) over `steps` frames.
  void drag(engine::Vec2 from, engine::Vec2 to, int steps = 12) {
    engine.pointer().moveTo(from);
    engine.pointer().press();
    engine.frame(kFrame);
    for (int i = 1; i <= steps; ++i) {
      engine.pointer().moveTo(from + (to - from) * (float(i) / float(steps)));
      engine.frame(kFrame);
    }
    engine.pointer().release();
    engine.frame(kFrame);
  }
  // Drags the scroll view that holds `path` with a finger, as a player
  // does, until the object lies wholly inside the view; false when the
  // view will not bring it there. Like a player, it drags up to see what
  // lies below, and the other way if the view answers the other way.
  bool scrollIntoView(const std::string& path) {
    engine::Object& o = at(path);
    engine::Object* view = o.parent();
    while (view && !view->get<engine::ScrollView>()) view = view->parent();
    if (!view) return true;
    float way = 1.0f;
    for (int tries = 0; tries < 30; ++tries) {
      engine::Rect r = engine::uiScreenRect(engine, o), v = engine::uiScreenRect(engine, *view);
      float below = (r.y + r.h) - (v.y + v.h), above = v.y - r.y;
      if (below <= 0.5f && above <= 0.5f) return true;
      // The first few pixels of a drag only tell it from a tap.
      float move = below > 0 ? -std::min(below + 40.0f, 0.4f * v.h) : std::min(above + 40.0f, 0.4f * v.h);
      engine::Vec2 start = v.center() - engine::Vec2(0, 0.5f * way * move);
      drag(start, start + engine::Vec2(0, way * move));
      engine::Rect after = engine::uiScreenRect(engine, o);
      if (std::fabs(after.y - r.y) < 0.5f || (after.y - r.y) * move < 0) way = -way;
    }
    return false;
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
