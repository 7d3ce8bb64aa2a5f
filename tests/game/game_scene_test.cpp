// The game's own scenes, played headless through real pointer events: the
// hand-over from "Loading" to "Game", the menu's bindings, relax play of
// every built-in toy, the way home, adventure and the leaderboard offline.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "content/screens/LeaderboardPanel.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/creation/DataBase.h"
#include "game/creation/MyPopItAll.h"
#include "game/creation/PopCreationHandler.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/MainLoading.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/PopCountHandler.h"
#include "support/RealGame.h"

using namespace game;

using namespace engine;

namespace {

struct GameFixture : ::testing::Test, testing_support::RealGame {
  // Types into a field as the keyboard does, after tapping it.
  void typeInto(const std::string& path, const std::string& text) {
    tap(path);
    engine.typeText(text);
    engine.frame(kFrame);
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

// Each button of the menu does something beyond its click sound.
TEST_F(GameFixture, EveryMenuButtonIsBound) {
  toMenu();
  int buttons = 0;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (auto* b = o.get<Button>()) {
      ++buttons;
      int beyondTick = 0;
      for (auto& name : b->onClick.names()) beyondTick += name != "SoundHandler.PlayBtnSound";
      EXPECT_GE(beyondTick, 1) << o.name << " only ticks";
    }
    for (auto& c : o.children()) walk(*c);
  };
  walk(at("Canvas/Menu"));
  EXPECT_GE(buttons, 8);
}

// Every scene binding of every button, shown or hidden, is the registered
// entry its name says, and none was refused while the scene was built.
TEST_F(GameFixture, EveryButtonIsBoundToRegisteredOperations) {
  toMenu();
  int buttons = 0, bindings = 0;
  std::function<void(Object&)> walk = [&](Object& o) {
    if (auto* b = o.get<Button>()) {
      ++buttons;
      for (auto& l : b->onClick.listeners()) {
        if (!l.binding) continue;
        ++bindings;
        const Operation& op = l.binding->operation();
        EXPECT_EQ(findOperation(op.name), &op) << o.path() << " " << op.name;
      }
    }
    for (auto& c : o.children()) walk(*c);
  };
  for (auto* root : engine.allRoots()) walk(*root);
  EXPECT_GE(buttons, 80);
  EXPECT_GT(bindings, buttons);
  for (auto& line : engine.log().lines()) EXPECT_EQ(line.find("cannot bind"), std::string::npos) << line;
}

// The held finger passes over every bubble of the side facing the player.
void dragOverToy(Engine& e, AllPopChecker& toy) {
  for (auto& pop : toy.AllPops) {
    auto* col = pop->object().get<BoxCollider>();
    e.pointer().moveTo(col->screenRect(*Camera::main(), e.screenSize()).center());
    e.pointer().press();
    e.frame(testing_support::RealGame::kFrame);
  }
  e.pointer().release();
  e.frame(testing_support::RealGame::kFrame);
}

// Every built-in toy: the play screen shows it with one PopCheck per bubble
// of its shape, a drag over them all flips it, and going home through the
// confirmation hands the pops over.
TEST_F(GameFixture, EachBuiltInToyPlaysFlipsAndGoesHome) {
  toMenu();
  const auto& shapes = content::toyShapes();
  ASSERT_GE(shapes.size(), 3u);
  for (size_t i = 0; i < shapes.size(); ++i) {
    SCOPED_TRACE(shapes[i].name);
    const std::string card = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(i);
    ASSERT_TRUE(scrollIntoView(card));
    tap(card);
    frames(2);
    ASSERT_TRUE(at("Canvas/Gameplay").activeSelf());
    EXPECT_FALSE(at("Canvas/Menu").activeSelf());
    AllPopChecker* toy = currentToy();
    ASSERT_NE(toy, nullptr);
    EXPECT_EQ(toy->AllPops.size(), shapes[i].bubbles.size());
    EXPECT_EQ(toy->object().parent(), &at("Canvas/Gameplay/ModelsArea"));
    dragOverToy(engine, *toy);
    frames(int(1.2f / kFrame));
    EXPECT_TRUE(toy->isAtBackSide);
    EXPECT_EQ(PopCountHandler::popCount, int32_t(shapes[i].bubbles.size()));

    tap("Canvas/Gameplay/TopBar/HomeButton");
    ASSERT_TRUE(at("Canvas/Gameplay/StopRelaxing").activeSelf());
    // The rate prompt may come up over the confirmation; let it go first.
    if (at("Canvas/RataUsPanel").activeSelf()) tap("Canvas/RataUsPanel/Card/Later");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    frames(2);
    EXPECT_EQ(PopCountHandler::popCount, 0);
    EXPECT_TRUE(at("Canvas/Menu").activeSelf());
    EXPECT_FALSE(at("Canvas/Gameplay").activeSelf());
    EXPECT_EQ(at("Canvas/Gameplay/ModelsArea").children().size(), 0u);
  }
}

// The back key: the play screen's home opens the confirmation, and back
// again stays on the toy; a panel closes.
TEST_F(GameFixture, BackKeyActsAsTheScreensWayBack) {
  toMenu();
  tap("Canvas/Menu/Toys/Grid/Toy1");
  engine.pressBack();
  frames(2);
  EXPECT_TRUE(at("Canvas/Gameplay/StopRelaxing").activeSelf());
  engine.pressBack();
  frames(2);
  EXPECT_FALSE(at("Canvas/Gameplay/StopRelaxing").activeSelf());
  EXPECT_TRUE(at("Canvas/Gameplay").activeSelf());
  ASSERT_NE(currentToy(), nullptr);
  EXPECT_TRUE(currentToy()->isPopAllowed);
}

TEST_F(GameFixture, AdventureStartsWithTheClockRunning) {
  toMenu();
  tap("Canvas/Menu/Adventure");
  auto* adv = AdventureGameHandler::Instance.get();
  ASSERT_NE(adv, nullptr);
  EXPECT_TRUE(adv->isTimerStart);
  EXPECT_TRUE(at("Canvas/Gameplay").activeSelf());
  EXPECT_TRUE(at("Canvas/Gameplay/AdventureOverlay").activeSelf());
  EXPECT_FALSE(at("Canvas/Gameplay/RotationButton360").activeSelf());
  float before = adv->runningTime;
  frames(60);
  EXPECT_LT(adv->runningTime, before - 0.5f);
  EXPECT_EQ(at("Canvas/Gameplay/AdventureOverlay/Clock/Level").get<Text>()->text, "Level 1");
  // Home asks first, and the clock waits meanwhile.
  tap("Canvas/Gameplay/TopBar/HomeButton");
  ASSERT_TRUE(at("Canvas/Gameplay/StopAdventure").activeSelf());
  float paused = adv->runningTime;
  frames(30);
  EXPECT_FLOAT_EQ(adv->runningTime, paused);
  tap("Canvas/Gameplay/StopAdventure/Card/GoHome");
  EXPECT_TRUE(at("Canvas/Menu").activeSelf());
  EXPECT_FALSE(adv->isTimerStart);
}

// No network in tests: the rows show placeholders, never stale or empty text.
TEST_F(GameFixture, LeaderboardShowsPlaceholderRowsOffline) {
  toMenu();
  EXPECT_FALSE(at("Canvas/LeaderboardPanel").activeSelf());
  tap("Canvas/Menu/Leaderboard");
  frames(10);
  ASSERT_TRUE(at("Canvas/LeaderboardPanel").activeSelf());
  auto* view = at("Handlers/HighScores").get<DisplayHighscores>();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->rNames.size(), size_t(content::kLeaderboardRows));
  for (auto& name : view->rNames) {
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->text.empty());
  }
  engine.pressBack();
  frames(2);
  EXPECT_FALSE(at("Canvas/LeaderboardPanel").activeSelf());
}

}  // namespace

namespace {

// The designer end to end through its buttons: a shape, the tray's colour,
// a name, the save; then the gallery lists the toy and plays it painted.
TEST_F(GameFixture, DesignedToyIsSavedListedAndPlayed) {
  toMenu();
  tap("Canvas/Menu/Create");
  ASSERT_TRUE(at("Canvas/CreatePopUI").activeSelf());
  tap("Canvas/CreatePopUI/Shapes/List/Grid/Round/Button");
  tap("Canvas/CreatePopUI/Shapes/Next");
  ASSERT_TRUE(at("Canvas/CreatePopUI/Paint/Body").activeSelf());
  tap("Canvas/CreatePopUI/Paint/Palette/Material7/Button");
  for (const char* step : {"Body", "FrontRings", "BackRings", "FrontPops", "BackPops"}) {
    // The guide comes up once; let it go.
    for (const char* hint : {"RingGuide", "PopGuide"})
      if (at(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint).activeInHierarchy())
        tap(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint + "/Ok");
    tap(std::string("Canvas/CreatePopUI/Paint/") + step + "/Next");
    frames(45);
  }
  ASSERT_TRUE(at("Canvas/CreatePopUI/Backgrounds").activeSelf());
  tap("Canvas/CreatePopUI/Backgrounds/Page2/Button");
  tap("Canvas/CreatePopUI/Backgrounds/Next");
  tap("Canvas/CreatePopUI/Sounds/Sound1/Button");
  tap("Canvas/CreatePopUI/Sounds/Next");
  ASSERT_TRUE(at("Canvas/CreatePopUI/Name").activeSelf());
  EXPECT_FALSE(at("Canvas/CreatePopUI/Name/Next").get<Button>()->interactable);
  typeInto("Canvas/CreatePopUI/Name/NameField", "Plum");
  ASSERT_TRUE(at("Canvas/CreatePopUI/Name/Next").get<Button>()->interactable);
  tap("Canvas/CreatePopUI/Name/Next");
  ASSERT_TRUE(at("Canvas/CreatePopUI/Completed").activeSelf());
  EXPECT_EQ(at("Canvas/CreatePopUI/Completed/Title").get<Text>()->text, "Plum");
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 1);
  EXPECT_EQ(DataBase::GetPopModel(0), 2);  // the round shape
  tap("Canvas/CreatePopUI/Completed/GoHome");
  EXPECT_TRUE(at("Canvas/Menu").activeSelf());
  EXPECT_FALSE(at("Canvas/CreatePopUI").activeSelf());

  tap("Canvas/Menu/MyToys");
  frames(2);  // the new entries take their place in the grid
  Object& content = at("Canvas/Menu/Gallery/Scroll/Content");
  ASSERT_EQ(content.children().size(), 1u);
  EXPECT_FALSE(at("Canvas/Menu/Gallery/Empty").activeSelf());
  tap("Canvas/Menu/Gallery/Scroll/Content/GalleryRound");
  ASSERT_TRUE(at("Canvas/Gameplay").activeSelf());
  AllPopChecker* toy = currentToy();
  ASSERT_NE(toy, nullptr);
  EXPECT_EQ(toy->AllPops.size(), content::toyShapes()[2].bubbles.size());
  auto* body = toy->object().get<BodyGetter>()->Body.get();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->material, engine.resources().material("Materials/7"));
}

// Leaving the designer asks first, and the back key answers "stay".
TEST_F(GameFixture, DesignerHomeAsksFirst) {
  toMenu();
  tap("Canvas/Menu/Create");
  engine.pressBack();
  frames(2);
  ASSERT_TRUE(at("Canvas/CreatePopUIOverlay/ForceGoHomePanel").activeSelf());
  engine.pressBack();
  frames(2);
  EXPECT_FALSE(at("Canvas/CreatePopUIOverlay/ForceGoHomePanel").activeSelf());
  EXPECT_TRUE(at("Canvas/CreatePopUI").activeSelf());
  tap("Canvas/CreatePopUI/TopBar/HomeButton");
  tap("Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/GoHome");
  EXPECT_TRUE(at("Canvas/Menu").activeSelf());
  EXPECT_FALSE(at("Canvas/CreatePopUI").activeSelf());
}

}  // namespace
