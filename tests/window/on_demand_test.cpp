// The real game in a real window draws a frame only when something on the
// screen changed: the menu and a toy left alone are not drawn at all, a
// press is, a flip is drawn through, and an adventure is drawn every frame
// while its clock shows. The game's time runs on in the frames not drawn.
// Its real-time loop runs no frames at all while nothing is due: it sleeps
// until input or the next call, wait or refresh, which come on time; a
// scene just opened gets its first frames without waiting for input.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/WindowDriver.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/net/Web.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/UI.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/GameSettings.h"
#include "game/shell/MainLoading.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCheck.h"
#include "support/GameWindow.h"
#include "support/HttpPeer.h"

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

// ---- The real-time loop at rest ----
//
// The game's own loop (engine::runRealTime) on the real window, on a clock of
// the test's own: the display's pacing and the loop's rests take no time, so
// a minute of play costs only the frames the loop runs. Input arrives at a
// moment of that clock, ending a rest as an event would.

namespace {

// The real window on a clock that moves a display period a frame and jumps
// through a rest to its end, or to the input that ends it.
class TestClock : public FrameDriver {
 public:
  static constexpr int64_t kPeriod = 16'666'667;
  explicit TestClock(backends::sdl::WindowDriver& w) : window_(w) {}
  bool step(Engine& e, float seconds) override { return window_.step(e, seconds); }
  Result<void> screenshot(Engine& e, const std::string& p) override { return window_.screenshot(e, p); }
  bool drewLastFrame() const override { return window_.drewLastFrame(); }
  int64_t nowNs() const override { return now_; }
  void waitForNextFrame() override {
    now_ += kPeriod;
    fireDueInput();
  }
  bool restUntilInput(double seconds) override {
    const int64_t end = seconds < 1e6 ? now_ + int64_t(seconds * 1e9) : stopAt;
    if (input_ && input_->at <= end) {
      now_ = std::max(now_, input_->at);
      fireDueInput();
      return true;
    }
    now_ = std::max(now_, std::min(end, stopAt));
    return false;
  }
  // Runs the loop until `seconds` of this clock have passed.
  RestTally run(Engine& engine, double seconds, const std::function<void()>& afterFrame = {}) {
    stopAt = now_ + int64_t(seconds * 1e9);
    RestTally tally;
    engine::runRealTime(
        engine, *this,
        [&] {
          if (afterFrame) afterFrame();
          return now_ < stopAt;
        },
        &tally);
    return tally;
  }
  // `act` at `seconds` from now (the pointer's press, say).
  void inputIn(double seconds, std::function<void()> act) {
    input_ = Input{now_ + int64_t(seconds * 1e9), std::move(act)};
  }
  double seconds() const { return double(now_) / 1e9; }
  int64_t stopAt = 0;

 private:
  struct Input {
    int64_t at;
    std::function<void()> act;
  };
  void fireDueInput() {
    if (!input_ || input_->at > now_) return;
    auto act = std::move(input_->act);
    input_.reset();
    act();
  }
  backends::sdl::WindowDriver& window_;
  int64_t now_ = 1'000'000'000;
  std::optional<Input> input_;
};

// The real web client, noting the game time of each request it is given.
class NotedWeb : public WebClient {
 public:
  using WebClient::get;
  std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit, const WebHeaders& headers) override {
    asked.push_back({url, Engine::current().time().gameTime});
    return real_->get(url, limit, headers);
  }
  void poll() override { real_->poll(); }
  std::vector<std::pair<std::string, double>> asked;

 private:
  std::unique_ptr<WebClient> real_ = makeCurlWeb();
};

struct Seen {
  long long frames = 0, drawn = 0, rests = 0, byInput = 0;
};

class RestingLoop : public OnDemandWindow {
 protected:
  void SetUp() override {
    // The list on every ask; nothing else (country, flags) is there.
    board.server().Get(R"(/[\s\S]*)", [](const httplib::Request& req, httplib::Response& res) {
      if (req.path.find("/pipe") != std::string::npos)
        res.set_content("Norway|12\nChile|7\n", "text/plain");
      else
        res.status = 404;
    });
    // A connection a request: the server's threads are never all held by idle ones.
    board.server().set_keep_alive_max_count(1);
    board.start();
    auto& s = game::settings(engine);
    s.leaderboard.web_url = board.url("/lb/");
    s.leaderboard.public_code = "pub";
    s.country.ip_echo_url = board.url("/ip");
    s.country.geo_lookup_url = board.url("/geo/");
    s.country.flag_base_url = board.url("/flags/png/");
    auto noted = std::make_shared<NotedWeb>();
    web = noted.get();
    engine.setWeb(noted);
    OnDemandWindow::SetUp();
    clock = std::make_unique<TestClock>(*driver);
  }
  void TearDown() override {
    clock.reset();
    OnDemandWindow::TearDown();
  }
  // `seconds` of the loop, with what the window drew in them; printed, so a
  // run shows the figures.
  Seen rest(const char* what, double seconds, const std::function<void()>& afterFrame = {}) {
    const long long d0 = driver->framesDrawn();
    RestTally t = clock->run(engine, seconds, afterFrame);
    Seen s{t.frames, driver->framesDrawn() - d0, t.rests, t.byInput};
    std::printf("%s, %.0f s: %lld frames run, %lld drawn, %lld not drawn, %lld rests (%lld ended by input)\n", what,
                seconds, s.frames, s.drawn, s.frames - s.drawn, s.rests, s.byInput);
    return s;
  }
  std::vector<double> listAsked() const {
    std::vector<double> at;
    for (auto& [url, time] : web->asked)
      if (url.find("/pipe/0/") != std::string::npos) at.push_back(time);
    return at;
  }
  testing_support::HttpPeer board;
  NotedWeb* web = nullptr;
  std::unique_ptr<TestClock> clock;
};

}  // namespace

TEST_F(RestingLoop, TheMenuAndARestingToySleepUntilInputAndAPressIsDrawnAtOnce) {
  const double game0 = engine.time().gameTime;
  Seen menu = rest("menu", 60);
  EXPECT_EQ(menu.drawn, 0);
  EXPECT_LE(menu.frames, 10) << "a minute on the menu";
  EXPECT_GE(menu.rests, 1);
  // The game's clock kept real time through the rests.
  EXPECT_NEAR(engine.time().gameTime - game0, 60.0, 0.05);

  tap("Canvas/Menu/Toys/Grid/Toy0");
  frames(120);
  ASSERT_TRUE(toy());
  game::PopCheck& bubble = *toy()->AllPops[0];
  Seen still = rest("resting toy", 60);
  EXPECT_EQ(still.drawn, 0);
  EXPECT_LE(still.frames, 10) << "a minute beside a toy";

  // A press in the middle of a rest: the rest ends and the press's frame is drawn.
  double pressedAt = 0, drawnAt = 0;
  clock->inputIn(20, [&] {
    engine.pointer().moveTo(centreOf(bubble));
    engine.pointer().press();
    pressedAt = clock->seconds();
  });
  Seen pressed = rest("resting toy, pressed at 20 s", 40, [&] {
    if (engine.pointer().pressedThisFrame || (pressedAt > 0 && drawnAt == 0 && driver->drewLastFrame()))
      drawnAt = clock->seconds();
    if (engine.pointer().held) engine.pointer().release();
  });
  ASSERT_GT(pressedAt, 0);
  EXPECT_GE(pressed.byInput, 1);
  EXPECT_GE(pressed.drawn, 1);
  EXPECT_LE(drawnAt - pressedAt, 2.0 * TestClock::kPeriod / 1e9) << "the press waited for the rest's end";
}

TEST_F(RestingLoop, TheLeaderboardRefreshesEverySixSecondsWhileNothingIsDrawn) {
  tap("Canvas/Menu/Leaderboard");
  frames(120);
  const size_t before = listAsked().size();
  ASSERT_GE(before, 1u) << "opening the leaderboard asks for the list";
  Seen shown = rest("leaderboard shown", 36);
  auto at = listAsked();
  ASSERT_GE(at.size(), before + 5) << "six seconds apart over 36 s";
  for (size_t i = before; i < at.size(); ++i)
    EXPECT_NEAR(at[i] - at[i - 1], 6.0, 2.5 * TestClock::kPeriod / 1e9) << "refresh " << i;
  // Between the refreshes the loop slept: a few frames for each reply, not sixty a second.
  EXPECT_LT(shown.frames, 36 * 60 / 4);
  EXPECT_GE(shown.rests, 5);
}

TEST_F(RestingLoop, AnAdventureNeverRestsWhileItsClockShows) {
  tap("Canvas/Menu/Adventure");
  auto& adventure = *game::AdventureGameHandler::Instance;
  ASSERT_TRUE(adventure.isTimerStart);
  const float left = adventure.runningTime;
  Seen clockShown = rest("adventure", 2);
  EXPECT_EQ(clockShown.rests, 0);
  EXPECT_EQ(clockShown.drawn, clockShown.frames);
  EXPECT_NEAR(left - adventure.runningTime, 2.0f, 0.05f) << "the adventure's clock kept time";
}

TEST_F(RestingLoop, AFlipIsDrawnThroughAndTheLoopRestsOnceItIsOver) {
  tap("Canvas/Menu/Toys/Grid/Toy0");
  frames(120);
  ASSERT_TRUE(toy());
  std::vector<game::PopCheck*> bubbles;
  for (auto& b : toy()->AllPops) bubbles.push_back(b.get());
  for (size_t i = 0; i + 1 < bubbles.size(); ++i) tapAt(centreOf(*bubbles[i]));
  frames(60);
  // The last bubble: the turn is drawn frame after frame, and the loop rests once it is over.
  clock->inputIn(0.5, [&] {
    engine.pointer().moveTo(centreOf(*bubbles.back()));
    engine.pointer().press();
  });
  long long drawnInARow = 0, longest = 0;
  Seen flip = rest("flip", 10, [&] {
    if (engine.pointer().held) engine.pointer().release();
    drawnInARow = driver->drewLastFrame() ? drawnInARow + 1 : 0;
    longest = std::max(longest, drawnInARow);
  });
  EXPECT_TRUE(toy()->isAtBackSide);
  EXPECT_GE(longest, 20) << "the turn drawn through";
  EXPECT_GE(flip.rests, 1) << "the back at rest";
  EXPECT_LT(flip.frames, 10 * 60 / 2);
}

// ---- The loop from the first screen ----
//
// `popit` runs that loop from its first scene on. The frame that opens the
// game's scene draws the loading scene it leaves, after frames that drew
// nothing, and none of the new scene has run yet to ask for frames: the
// loop must run them anyway, or the cover never fills, never offers its
// "Play", and a player's taps land on a cover with nothing to press.

namespace {

class FirstScreenLoop : public ::testing::Test, protected testing_support::GameWindow {
 protected:
  void SetUp() override {
    ASSERT_TRUE(openFirstScene());
    clock = std::make_unique<TestClock>(*driver);
  }
  void TearDown() override {
    clock.reset();
    driver.reset();
  }
  // A tap arriving as input does, ending a rest: pressed at the centre of
  // `path`, released after the press's frame, then `seconds` of the loop.
  void tapInLoop(const std::string& path, double seconds) {
    Object* o = engine.find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path << " is not on the screen";
    const Vec2 at = uiScreenRect(engine, *o).center();
    clock->inputIn(0.05, [this, at] {
      engine.pointer().moveTo(at);
      engine.pointer().press();
    });
    clock->run(engine, seconds, [this] {
      if (engine.pointer().held) engine.pointer().release();
    });
  }
  std::unique_ptr<TestClock> clock;
};

}  // namespace

TEST_F(FirstScreenLoop, TheCoverFillsWithNoInputAndThePlayersTapsOpenTheFirstToy) {
  // The loading scene's own work outlasts its wait, as the toys' shapes do on
  // a slow machine: it keeps the loop awake, undrawn, up to the frame that
  // opens the game's scene.
  clock->run(engine, 3.0, [this] {
    if (engine.scene().name() == content::kFirstScene) engine.keepAwake();
  });
  ASSERT_EQ(engine.scene().name(), game::MainLoading::kGameScene);
  Object* play = engine.find("Canvas/LoadingArea/LoadingFinishButton");
  ASSERT_TRUE(play);
  EXPECT_TRUE(play->activeInHierarchy()) << "the cover filled and offers Play before any input";
  tapInLoop("Canvas/LoadingArea/LoadingFinishButton", 1.0);
  tapInLoop("Canvas/WelcomePanel/Card/Close", 1.0);
  tapInLoop("Canvas/Menu/Toys/Grid/Toy0", 2.0);
  EXPECT_TRUE(game::PopsGameHandler::Instance->current_pop_parent.get()) << "the first toy opened";
}
