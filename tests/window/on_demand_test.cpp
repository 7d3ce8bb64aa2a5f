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

using namespace engine;
namespace sdl = backends::sdl;

namespace {

constexpr float kDt = 1.0f / 60;

struct Tally {
  long long drawn = 0, skipped = 0;
};

class OnDemandWindow : public ::testing::Test {
 protected:
  Runtime engine;
  std::unique_ptr<sdl::WindowDriver> driver;

  void SetUp() override {
    auto opened = sdl::WindowDriver::open(engine, {});
    ASSERT_TRUE(opened) << opened.error();
    driver = std::move(*opened);
    content::registerGameScenes(engine);
    engine.openScene(content::kFirstScene);
    frames(100);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
    frames(120);  // the menu's entrance is over
  }
  void TearDown() override { driver.reset(); }

  // What `n` frames drew and skipped.
  Tally frames(int n) {
    const long long d0 = driver->framesDrawn(), s0 = driver->framesSkipped();
    for (int i = 0; i < n; ++i) EXPECT_TRUE(driver->step(engine, kDt));
    return {driver->framesDrawn() - d0, driver->framesSkipped() - s0};
  }
  void tapAt(Vec2 p) {
    engine.pointer().moveTo(p);
    engine.pointer().press();
    frames(1);
    engine.pointer().release();
    frames(1);
  }
  void tap(const std::string& path) {
    Object* o = engine.find(path);
    ASSERT_TRUE(o) << path;
    tapAt(uiScreenRect(engine, *o).center());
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
