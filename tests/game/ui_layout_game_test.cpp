// The "Game" scene's UI as the frame lays it out and hit-tests it: through
// the screens a player opens, and at other screen shapes, every shown
// rectangle stays where a full layout from scratch puts it; a button over
// the toy takes the press, and the toy takes it where nothing covers it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "game/play/PopsGameHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCountHandler.h"
#include "support/RealGame.h"
#include "support/UiLayoutCheck.h"

using namespace engine;
using namespace game;

namespace {

struct GameUi : ::testing::Test, testing_support::RealGame {
  void expectShown(const std::string& path) { ASSERT_TRUE(at(path).activeInHierarchy()) << path; }
};

TEST_F(GameUi, EveryScreenStaysLaidOutAsFromScratch) {
  toMenu();
  struct Step {
    const char* name;
    std::function<void()> go;
  };
  const std::vector<Step> steps{
      {"menu", [] {}},
      {"a toy opened",
       [&] {
         tap("Canvas/Menu/Toys/Grid/Toy0");
         expectShown("Canvas/Gameplay");
       }},
      {"a wider screen",
       [&] {
         engine.setScreenSize({1440, 1920});
         frames(1);
       }},
      {"the leave question over the toy",
       [&] {
         tap("Canvas/Gameplay/TopBar/HomeButton");
         expectShown("Canvas/Gameplay/StopRelaxing");
       }},
      {"home again",
       [&] {
         tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
         expectShown("Canvas/Menu");
       }},
      {"the gallery",
       [&] {
         tap("Canvas/Menu/MyToys");
         expectShown("Canvas/Menu/Gallery");
       }},
      {"the gallery closed", [&] { tap("Canvas/Menu/Gallery/Close"); }},
      {"a narrower screen",
       [&] {
         engine.setScreenSize({720, 1600});
         frames(1);
       }},
      {"the designer",
       [&] {
         tap("Canvas/Menu/Create");
         expectShown("Canvas/CreatePopUI");
       }},
      {"the screen it was made for",
       [&] {
         engine.setScreenSize({1080, 1920});
         frames(1);
       }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.go();
    if (HasFatalFailure()) return;
    testing_support::expectLaidOutAsFromScratch(engine);
  }
}

TEST_F(GameUi, AButtonOverTheToyTakesThePressAndTheToyTakesItWhereNothingCoversIt) {
  toMenu();
  tap("Canvas/Menu/Toys/Grid/Toy0");
  frames(30);
  ASSERT_NE(PopsGameHandler::Instance->current_pop_parent.get(), nullptr);
  tap("Canvas/Gameplay/TopBar/HomeButton");
  expectShown("Canvas/Gameplay/StopRelaxing");
  // The leave question's "Stay" lies over the toy.
  Vec2 stay = uiScreenRect(engine, at("Canvas/Gameplay/StopRelaxing/Card/Stay")).center();
  Ray ray = Camera::main()->screenPointToRay(stay, engine.screenSize());
  BoxCollider* under = raycastColliders(engine, ray);
  ASSERT_NE(under, nullptr) << "no bubble lies under the button";
  const int32_t pops = PopCountHandler::popCount;
  tap("Canvas/Gameplay/StopRelaxing/Card/Stay");
  EXPECT_FALSE(at("Canvas/Gameplay/StopRelaxing").activeSelf());
  EXPECT_EQ(PopCountHandler::popCount, pops);
  // Nothing covers that bubble now: the same press pops it.
  frames(70);  // past the moment presses wait after the question
  engine.pointer().moveTo(stay);
  engine.pointer().press();
  frames(2);
  engine.pointer().release();
  frames(1);
  EXPECT_EQ(PopCountHandler::popCount, pops + 1);
}

}  // namespace
