// The way the game comes up: the first scene's wait in game time, the load
// of "Game", the order of waking there, the loading cover, the progress
// caption and the pausing panels.
#include <gtest/gtest.h>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "content/components/ToyPrewarm.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "game/shell/GameSettings.h"
#include "game/shell/MainLoading.h"
#include "support/RecordingServices.h"
#include "support/StartupScenes.h"

using namespace game;

using namespace engine;

namespace {

// Records its hooks, and at its enable what a panel's enable step may
// reach: the singletons and what UIHandler showed at its wake.
struct Probe : Component {
  POPIT_COMPONENT(Probe)
  explicit Probe(std::vector<std::string>* out) : out(out) {}
  std::vector<std::string>* out;
  bool uiRegisteredAtEnable = false;
  bool soundRegisteredAtEnable = false;
  void awake() override { out->push_back("awake"); }
  void onEnable() override {
    out->push_back("enable");
    uiRegisteredAtEnable = bool(UIHandler::Instance);
    soundRegisteredAtEnable = bool(SoundHandler::Instance);
  }
  void start() override { out->push_back("start"); }
};

struct StartupFixture : ::testing::Test {
  std::vector<std::string> events;
  Runtime engine;
  Probe* probe = nullptr;
  testing_support::RecordingPush& push = testing_support::installRecordingPush(engine.services());

  void SetUp() override {
    game::settings(engine).push.Push_App_Id = "app-id-for-tests";
    startuptest::registerStartupScenes(engine, [this](Scene& s) { probe = &s.addRoot("Late").add<Probe>(&events); });
  }
  Object& at(const char* path) {
    Object* o = engine.find(path);
    if (!o) throw std::runtime_error(std::string("no object ") + path);
    return *o;
  }
  // Runs frames of `seconds` until the scene named `name` is open; how many.
  int framesUntil(const std::string& name, float seconds, int limit = 1000) {
    for (int i = 1; i <= limit; ++i) {
      engine.frame(seconds);
      if (engine.scene().name() == name) return i;
    }
    return -1;
  }
};

TEST_F(StartupFixture, FirstSceneWaitsThreeTenthsOfGameTimeThenGameReplacesIt) {
  engine.openScene(startuptest::kFirstScene);
  auto& kept = engine.scene().addRoot("Kept");
  engine.keepAcrossLoads(kept);
  Ref<Object> titleOfFirstScene = at("Canvas/Title").ref();

  // 0.1 s frames: the wait ends in the third, and "Game" opens at that frame's end.
  EXPECT_EQ(framesUntil(MainLoading::kGameScene, 0.1f), 3);
  EXPECT_FALSE(titleOfFirstScene) << "the first scene's objects go with it";
  ASSERT_EQ(engine.keptRoots().size(), 1u);
  EXPECT_EQ(engine.keptRoots()[0]->name, "Kept");
  EXPECT_NE(engine.find("Handlers/UIHandler"), nullptr);
  EXPECT_EQ(engine.find("MainLoading"), nullptr);
}

TEST_F(StartupFixture, WaitCountsGameTimeSoAStoppedClockHoldsTheFirstScene) {
  engine.openScene(startuptest::kFirstScene);
  engine.time().timeScale = 0.0f;
  for (int i = 0; i < 100; ++i) engine.frame(0.1f);
  EXPECT_EQ(engine.scene().name(), startuptest::kFirstScene);

  engine.time().timeScale = 0.5f;  // half speed: 0.3 s of game time takes 0.6 s
  EXPECT_EQ(framesUntil(MainLoading::kGameScene, 0.1f), 6);
}

TEST_F(StartupFixture, EveryWakeRunsBeforeAnyFirstStartWithSingletonsFirst) {
  engine.openScene(startuptest::kFirstScene);
  ASSERT_GT(framesUntil(MainLoading::kGameScene, 1.0f / 60), 0);

  // The scene is up and no frame of it has run yet.
  EXPECT_EQ(events, (std::vector<std::string>{"awake", "enable"}));
  EXPECT_TRUE(probe->uiRegisteredAtEnable);
  EXPECT_TRUE(probe->soundRegisteredAtEnable);
  EXPECT_TRUE(push.calls.empty()) << "registration belongs to the first start";
  EXPECT_TRUE(at("Canvas/LoadingArea").activeSelf());
  EXPECT_TRUE(at("Canvas/WelcomePanel").activeSelf());
  EXPECT_FALSE(at("Canvas/LoadingArea/LoadingFinishButton").activeSelf());
  // SoundHandler's wake reached UIHandler, so UIHandler had registered by then.
  ASSERT_TRUE(UIHandler::Instance->GamePlaySoundBtn->sprite);
  EXPECT_EQ(UIHandler::Instance->GamePlaySoundBtn->sprite->name, "SoundOn");

  engine.frame(1.0f / 60);
  EXPECT_EQ(events, (std::vector<std::string>{"awake", "enable", "start"}));
  EXPECT_EQ(push.calls.size(), 6u);
}

TEST_F(StartupFixture, LoadingCoverStaysUntilItsControlsAreUsed) {
  engine.openScene(MainLoading::kGameScene);
  for (int i = 0; i < 120; ++i) engine.frame(1.0f / 60);
  EXPECT_TRUE(at("Canvas/LoadingArea").activeSelf());
  EXPECT_FALSE(at("Canvas/LoadingArea/LoadingFinishButton").activeSelf());

  at("Canvas/LoadingArea").get<Loading>()->LoadGameScene();
  Object& finish = at("Canvas/LoadingArea/LoadingFinishButton");
  EXPECT_TRUE(finish.activeSelf());
  finish.get<Button>()->onClick.invoke();
  EXPECT_FALSE(at("Canvas/LoadingArea").activeSelf());
  EXPECT_TRUE(at("Canvas/WelcomePanel").activeSelf()) << "the welcome panel has its own close";
  at("Canvas/WelcomePanel/Close").get<Button>()->onClick.invoke();
  EXPECT_FALSE(at("Canvas/WelcomePanel").activeSelf());
}

TEST_F(StartupFixture, ProgressCaptionShowsValueAndMaximum) {
  engine.openScene(MainLoading::kGameScene);
  auto* bar = at("Canvas/Menu/Progress").get<ProgressBar>();
  Text* caption = bar->caption.get();
  struct Case {
    float value, maxValue;
    const char* text;
  } cases[] = {
      {30, 100, "Exp to next level: 30 / 100"},
      {0, 100, "Exp to next level: 0 / 100"},
      {250, 1000, "Exp to next level: 250 / 1000"},
  };
  for (auto& c : cases) {
    bar->value = c.value;
    bar->maxValue = c.maxValue;
    engine.frame(1.0f / 60);
    EXPECT_EQ(caption->text, c.text);
  }
  EXPECT_EQ(SampleProgressbar::Caption(30, 100), "Exp to next level: 30 / 100");
}

TEST_F(StartupFixture, PausingPanelsKeepNoCount) {
  engine.openScene(MainLoading::kGameScene);
  engine.frame(1.0f / 60);
  Object& a = at("Canvas/PausePanelA");
  Object& b = at("Canvas/PausePanelB");

  // A wait and a delayed call, in game time, of a component that is not paused itself.
  struct Waiter : Component {
    POPIT_COMPONENT(Waiter)
    bool waited = false, called = false;
    Routine wait() {
      co_await Seconds(1.0);
      waited = true;
    }
  };
  auto& w = engine.scene().addRoot("Waiter").add<Waiter>();
  w.startRoutine(w.wait());
  w.invoke("Later", 1.0, [&w] { w.called = true; });

  a.setActive(true);
  b.setActive(true);
  EXPECT_EQ(engine.time().timeScale, 0.0f);
  for (int i = 0; i < 300; ++i) engine.frame(0.1f);
  EXPECT_FALSE(w.waited);
  EXPECT_FALSE(w.called);

  a.setActive(false);  // B still shown, yet time runs again
  EXPECT_EQ(engine.time().timeScale, 1.0f);
  for (int i = 0; i < 11; ++i) engine.frame(0.1f);
  EXPECT_TRUE(w.waited);
  EXPECT_TRUE(w.called);

  a.setActive(true);
  EXPECT_EQ(engine.time().timeScale, 0.0f);
  engine.destroy(&a);
  engine.frame(0.1f);
  EXPECT_EQ(engine.time().timeScale, 1.0f) << "a destroyed pausing panel lets time run";
}

}  // namespace

// The loading scene lays out the built-in toys while it waits, at least one
// a frame, so that the frame building "Game" need not; the shapes are the
// ones a fresh layout makes.
TEST(ToyPrewarmAtStart, TheLoadingSceneLaysOutTheToysWhileItWaits) {
  Runtime engine;
  content::registerGameScenes(engine);
  engine.openScene(content::kFirstScene);
  int frames = 0;
  for (; frames < 100; ++frames) {
    engine.frame(1.0f / 60);
    if (engine.scene().name() != content::kFirstScene) break;
    auto* prewarm = engine.find("MainLoading")->get<content::ToyPrewarm>();
    ASSERT_NE(prewarm, nullptr);
    EXPECT_TRUE(prewarm->done || prewarm->made >= size_t(frames + 1)) << prewarm->made << " after " << frames + 1;
  }
  ASSERT_EQ(engine.scene().name(), MainLoading::kGameScene);
  EXPECT_GT(frames, 3);
  EXPECT_FALSE(content::layOutNextToyShape());
  const auto fresh = content::makeToyShapes();
  const auto& made = content::toyShapes();
  ASSERT_EQ(made.size(), fresh.size());
  for (size_t i = 0; i < made.size(); ++i) {
    EXPECT_EQ(made[i].name, fresh[i].name);
    EXPECT_EQ(made[i].bubbles.size(), fresh[i].bubbles.size()) << made[i].name;
  }
}
