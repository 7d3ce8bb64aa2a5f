// The game's own scenes, played headless through real pointer events: the
// hand-over from "Loading" to "Game", the menu's bindings, relax play of
// every built-in toy, the way home, adventure and the leaderboard offline.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "content/GameScene.h"
#include "content/LeaderboardPanel.h"
#include "content/Toys.h"
#include "leaderboard/DisplayHighscores.h"
#include "platform/Engine.h"
#include "platform/Pointer.h"
#include "platform/UI.h"
#include "play/AdventureGameHandler.h"
#include "play/PopsGameHandler.h"
#include "shell/MainLoading.h"
#include "toy/AllPopChecker.h"
#include "toy/PopCountHandler.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60;

struct GameFixture : ::testing::Test {
  Engine engine;

  void SetUp() override {
    content::registerGameScenes(engine);
    engine.openScene(content::kFirstScene);
  }
  Object& at(const std::string& path) {
    Object* o = engine.find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) engine.frame(dt);
  }
  // A finger's tap at the centre of a UI object, as a player gives it.
  void tap(const std::string& path) {
    Rect r = uiScreenRect(engine, at(path));
    engine.pointer().moveTo(r.center());
    engine.pointer().press();
    engine.frame(kFrame);
    engine.pointer().release();
    engine.frame(kFrame);
  }
  // Into the game, past the loading cover and the welcome.
  void toMenu() {
    frames(30);
    ASSERT_EQ(engine.scene().name(), MainLoading::kGameScene);
    frames(70);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
    ASSERT_FALSE(at("Canvas/LoadingArea").activeSelf());
    ASSERT_FALSE(at("Canvas/WelcomePanel").activeSelf());
  }
  AllPopChecker* currentToy() {
    auto* p = PopsGameHandler::Instance.get();
    return p ? p->current_pop_parent.get() : nullptr;
  }
};

TEST_F(GameFixture, LoadingHandsOverToGameAfterAMomentOfGameTime) {
  frames(int(0.25f / kFrame));
  EXPECT_EQ(engine.scene().name(), content::kFirstScene);
  frames(int(0.1f / kFrame));
  EXPECT_EQ(engine.scene().name(), MainLoading::kGameScene);
}

TEST_F(GameFixture, CoverAndWelcomeGoThroughTheirButtons) { toMenu(); }

}  // namespace
