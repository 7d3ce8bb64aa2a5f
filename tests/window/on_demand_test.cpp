// The real game in a real window draws a frame only when something on the
// screen changed: the menu and a toy left alone are not drawn at all, a
// press is, a flip is drawn through, and an adventure is drawn every frame
// while its clock shows. The game's time runs on in the frames not drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "backends/sdl/WindowDriver.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/UI.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCheck.h"
#include "support/GameWindow.h"

using namespace engine;

namespace {

constexpr float kDt = testing_support::GameWindow::kFrame;

struct Tally {
  long long drawn = 0, skipped = 0;
};

class OnDemandWindow : public ::testing::Test, protected testing_support::GameWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openIntoMenu());
    frames(120);  // the menu's entrance is over
  }
  void TearDown() override { driver.reset(); }

  // What `n` frames drew and skipped.
  Tally frames(int n) {
    const long long d0 = driver->framesDrawn(), s0 = driver->framesSkipped();
    GameWindow::frames(n);
    return {driver->framesDrawn() - d0, driver->framesSkipped() - s0};
  }
  game::AllPopChecker* toy() { return game::PopsGameHandler::Instance->current_pop_parent.get(); }
  Vec2 centreOf(game::PopCheck& b) {
    return b.object().get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center();
  }
};

}  // namespace

TEST_F(OnDemandWindow, TheMenuLeftAloneIsNotDrawnAndAnExposedWindowIs) {
  const double before = engine.time().gameTime;
  Tally rest = frames(120);
  EXPECT_EQ(rest.drawn, 0);
  EXPECT_EQ(rest.skipped, 120);
  // Game time runs on in the frames not drawn.
  EXPECT_NEAR(engine.time().gameTime - before, 120 * kDt, 1e-3);

  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_EXPOSED;
  e.window.windowID = 0;
  SDL_PushEvent(&e);
  Tally exposed = frames(2);
  EXPECT_EQ(exposed.drawn, 1);
}

TEST_F(OnDemandWindow, ARestingToyIsNotDrawnAPressIsAndAFlipIsDrawnThrough) {
  tap("Canvas/Menu/Toys/Grid/Toy0");
  frames(120);
  ASSERT_TRUE(toy());
  EXPECT_EQ(frames(120).drawn, 0) << "a toy left alone";

  std::vector<game::PopCheck*> bubbles;
  for (auto& b : toy()->AllPops) bubbles.push_back(b.get());
  ASSERT_GT(bubbles.size(), 1u);
  engine.pointer().moveTo(centreOf(*bubbles[0]));
  engine.pointer().press();
  Tally press = frames(1);
  engine.pointer().release();
  EXPECT_EQ(press.drawn, 1) << "the frame of the press";
  frames(60);
  EXPECT_EQ(frames(60).drawn, 0) << "the toy at rest again";

  // The last bubble flips the toy: every frame of the turn is drawn.
  for (size_t i = 1; i < bubbles.size(); ++i) tapAt(centreOf(*bubbles[i]));
  Tally flip = frames(20);
  EXPECT_EQ(flip.skipped, 0) << "the flip";
  frames(240);
  EXPECT_TRUE(toy()->isAtBackSide);
  EXPECT_EQ(frames(60).drawn, 0) << "the back at rest";
}

TEST_F(OnDemandWindow, AnAdventureIsDrawnEveryFrameWhileItsClockShows) {
  tap("Canvas/Menu/Adventure");
  auto& adventure = *game::AdventureGameHandler::Instance;
  ASSERT_TRUE(adventure.isTimerStart);
  Tally clock = frames(120);
  ASSERT_TRUE(adventure.isTimerStart);
  EXPECT_EQ(clock.skipped, 0);
  EXPECT_EQ(clock.drawn, 120);
}
