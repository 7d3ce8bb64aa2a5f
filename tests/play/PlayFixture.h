#pragma once
// One engine with the play scene open and its first frame run (first starts:
// the adventure controller has borrowed the relax controller's references).
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "game/toy/PopCountHandler.h"
#include "support/PlayScene.h"

using namespace game;

namespace playtest {

// The game's classes, as the tests name them.

constexpr float kDt = 1.0f / 60;

struct PlayFixture : ::testing::Test {
  engine::Runtime engine;
  PlayScene scene;
  PlayOptions options;

  void open() {
    engine.registerScene("Game", [this](engine::Scene& s) { scene = buildPlayScene(s, options); });
    engine.openScene("Game");
    engine.frame(kDt);
    engine.log().takeNew();
  }

  engine::Object* toy() const {
    auto& kids = scene.models->children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
      if (!(*it)->destroyed()) return it->get();
    return nullptr;
  }
  AllPopChecker* checker() const { return toy() ? toy()->get<AllPopChecker>() : nullptr; }
  std::vector<PopCheck*> bubbles() const {
    std::vector<PopCheck*> out;
    if (toy()) toy()->getInChildren(out);
    return out;
  }
  // Presses every bubble of the side that faces the player, one frame each.
  void pressSide() {
    toytest::dragOver(engine, bubbles());
    toytest::lift(engine);
  }
  bool shown(const engine::Ref<engine::Object>& o) const { return o && o->activeSelf(); }
  void clickHome() { scene.home->onClick.invoke(); }
};

}  // namespace playtest
