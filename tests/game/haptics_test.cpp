// The buzz on each pop on the real "Game" scene: one pulse a pop (two
// fingers, two pulses in one frame), none once the player switches it off,
// the switch kept across restarts on one data folder, and a run with no
// motor saying so once.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/HeadlessServices.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/HapticHandler.h"
#include "game/toy/AllPopChecker.h"
#include "support/RealGame.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;
using testing_support::RecordingHaptics;

namespace {

struct Buzz : ::testing::Test {
  testing_support::TempDir dir;
  RecordingHaptics* motor = nullptr;

  std::function<void(Engine&)> onDisk() {
    return [this](Engine& e) {
      e.setPrefs(openSqlitePrefs(prefsFile(dir.path())));
      motor = &testing_support::installRecordingHaptics(e.services());
    };
  }
  static AllPopChecker& play(RealGame& g) {
    PopsGameHandler::Instance->PlayDefaultModel(0);
    g.frames(2);
    return *PopsGameHandler::Instance->current_pop_parent.get();
  }
  static Vec2 at(RealGame& g, AllPopChecker& toy, size_t i) {
    auto* col = toy.AllPops[i]->object().get<BoxCollider>();
    return col->screenRect(*Camera::main(), g.engine.screenSize()).center();
  }
  // Two fingers on bubbles i and j for one frame, then lifted.
  static void twoFingers(RealGame& g, AllPopChecker& toy, size_t i, size_t j) {
    g.engine.touchDown(1, at(g, toy, i));
    g.engine.touchDown(2, at(g, toy, j));
    g.frames(1);
    g.engine.touchUp(1);
    g.engine.touchUp(2);
    g.frames(1);
  }
  static bool buttonShows(RealGame& g, bool on) {
    auto* h = HapticHandler::Instance.get();
    auto* icon = g.at("Canvas/Gameplay/TopBar/HapticButton/Icon").get<Image>();
    if (!h || !icon || !h->HapticOn || h->HapticOn == h->HapticOff) return false;
    return icon->sprite == (on ? h->HapticOn : h->HapticOff);
  }
};

}  // namespace

TEST_F(Buzz, EachPopBuzzesUntilSwitchedOffAndTheSwitchIsKept) {
  {
    RealGame g(onDisk());
    g.toMenu();
    AllPopChecker& toy = play(g);
    EXPECT_TRUE(buttonShows(g, true)) << "a fresh install buzzes";
    twoFingers(g, toy, 0, 2);
    ASSERT_EQ(motor->pulses.size(), 2u);
    EXPECT_EQ(motor->pulses[0].frame, motor->pulses[1].frame) << "two pops in one frame, two pulses in it";
    EXPECT_GT(motor->pulses[0].strength, 0.0f);
    EXPECT_LE(motor->pulses[0].strength, 1.0f);
    EXPECT_GT(motor->pulses[0].seconds, 0.0f);
    EXPECT_LE(motor->pulses[0].seconds, 0.06f) << "a short pulse, not a rumble";
    // A finger resting on a popped bubble does not buzz again.
    twoFingers(g, toy, 0, 2);
    EXPECT_EQ(motor->pulses.size(), 2u);

    g.tap("Canvas/Gameplay/TopBar/HapticButton");
    EXPECT_TRUE(buttonShows(g, false));
    twoFingers(g, toy, 1, 3);
    EXPECT_TRUE(toy.AllPops[1]->isFrontPopped) << "switched off, the pop still happens";
    EXPECT_EQ(motor->pulses.size(), 2u);
  }
  {
    RealGame g(onDisk());
    g.toMenu();
    AllPopChecker& toy = play(g);
    EXPECT_TRUE(buttonShows(g, false)) << "the switch as it was left";
    twoFingers(g, toy, 0, 1);
    EXPECT_TRUE(motor->pulses.empty());
    g.tap("Canvas/Gameplay/TopBar/HapticButton");
    EXPECT_TRUE(buttonShows(g, true));
    twoFingers(g, toy, 2, 3);
    EXPECT_EQ(motor->pulses.size(), 2u);
  }
}

// With no motor (a headless run) the first pulse is logged, the rest only counted.
TEST(HapticsHeadless, TheFirstPulseIsLoggedOnce) {
  RealGame g;
  g.toMenu();
  g.engine.log().takeNew();
  PopsGameHandler::Instance->PlayDefaultModel(0);
  g.frames(2);
  auto& toy = *PopsGameHandler::Instance->current_pop_parent.get();
  for (size_t i = 0; i < 3; ++i) {
    g.engine.pointer().moveTo(
        toy.AllPops[i]->object().get<BoxCollider>()->screenRect(*Camera::main(), g.engine.screenSize()).center());
    g.engine.pointer().press();
    g.frames(1);
  }
  g.engine.pointer().release();
  g.frames(1);
  int lines = 0;
  for (auto& l : g.engine.log().takeNew())
    if (l.rfind("Haptic pulse of ", 0) == 0) {
      ++lines;
      EXPECT_NE(l.find("no vibration motor"), std::string::npos) << l;
    }
  EXPECT_EQ(lines, 1);
  auto* headless = dynamic_cast<HeadlessHaptics*>(&g.engine.services().haptics());
  ASSERT_NE(headless, nullptr);
  EXPECT_EQ(headless->pulses, 3);
}
