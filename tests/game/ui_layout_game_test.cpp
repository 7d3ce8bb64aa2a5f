// The "Game" scene's UI as the frame lays it out and hit-tests it: through
// the screens a player opens, and at other screen shapes, every shown
// rectangle stays where a full layout from scratch puts it; a button over
// the toy takes the press, and the toy takes it where nothing covers it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "content/art/Toys.h"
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

// The menu's grid scrolls as on a phone: a finger moving up brings the toys
// below into view, and moving down takes them back.
TEST(GameScroll, AFingerMovingUpShowsTheToysBelow) {
  testing_support::RealGame g;
  g.toMenu();
  const std::string last = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(content::toyShapes().size() - 1);
  const float before = engine::uiScreenRect(g.engine, g.at(last)).y;
  engine::Rect view = engine::uiScreenRect(g.engine, g.at("Canvas/Menu/Toys"));
  g.drag(view.center() + engine::Vec2(0, view.h * 0.3f), view.center() - engine::Vec2(0, view.h * 0.3f));
  const float up = engine::uiScreenRect(g.engine, g.at(last)).y;
  EXPECT_LT(up, before - view.h * 0.3f) << "the last toy did not come up";
  g.drag(view.center() - engine::Vec2(0, view.h * 0.3f), view.center() + engine::Vec2(0, view.h * 0.3f));
  EXPECT_GT(engine::uiScreenRect(g.engine, g.at(last)).y, up + view.h * 0.3f) << "moving down did not take it back";
}

// A phone keeps three toys to a row; a wider screen (a tablet's, a desktop
// window's) fits more across its whole width, each card still inside it and
// no smaller on the screen than a phone's; the buttons below widen with it.
TEST(GameMenu, AWiderScreenShowsMoreToysToARow) {
  testing_support::RealGame g;
  g.toMenu();
  struct Shape {
    const char* name;
    Vec2 size;
    float pixelsPerCss;
    int fewest, most;
  };
  const Shape shapes[] = {
      {"360x800@3", {1080, 2400}, 3, 3, 3}, {"390x844@3", {1170, 2532}, 3, 3, 3},
      {"412x915@2", {824, 1830}, 2, 3, 3},  {"820x1180@2", {1640, 2360}, 2, 4, 4},
      {"768x1024@1", {768, 1024}, 1, 4, 4}, {"1280x800@1", {1280, 800}, 1, 6, 12},
  };
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    g.engine.setScreenSize(s.size);
    g.frames(1);
    const Rect first = uiScreenRect(g.engine, g.at("Canvas/Menu/Toys/Grid/Toy0"));
    int inRow = 0;
    for (int i = 0;; ++i) {
      const std::string path = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(i);
      if (!g.engine.find(path)) break;
      const Rect r = uiScreenRect(g.engine, g.at(path));
      if (std::abs(r.y - first.y) > 0.5f) break;
      EXPECT_LE(r.x + r.w, s.size.x) << path << " runs off the screen";
      ++inRow;
    }
    EXPECT_GE(inRow, s.fewest);
    EXPECT_LE(inRow, s.most);
    // A card as wide on the screen, in CSS pixels, as on the narrowest phone at least.
    EXPECT_GE(first.w / s.pixelsPerCss, 320.0f / 3.0f - 1.0f);
    // The buttons keep a phone's size there and grow on a wider screen.
    const float design = uiScreenRect(g.engine, g.at("Canvas/Menu/Create")).w / Canvas::main()->scaleFor(s.size);
    if (s.most == 3)
      EXPECT_NEAR(design, 370.0f, 0.5f);
    else
      EXPECT_GT(design, 380.0f);
  }
}
