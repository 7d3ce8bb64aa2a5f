#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

struct Host : Component {
  POPIT_COMPONENT(Host)
};

struct TimeFixture : ::testing::Test {
  Runtime engine;
  Host* host = nullptr;
  Object* obj = nullptr;
  void SetUp() override {
    engine.registerScene("T", [&](Scene& s) {
      obj = &s.addRoot("Host");
      host = &obj->add<Host>();
    });
    engine.openScene("T");
  }
};

Routine countFrames(int* n) {
  for (;;) {
    ++*n;
    co_await NextFrame{};
  }
}

Routine waitSeconds(double s, bool* done) {
  co_await Seconds(s);
  *done = true;
}

Routine endOfFrameLoop(std::vector<long long>* frames, Engine* e, std::vector<Phase>* seen, Phase* current) {
  for (;;) {
    frames->push_back(e->time().frameCount);
    seen->push_back(*current);
    co_await EndOfFrame{};
  }
}

}  // namespace

TEST_F(TimeFixture, FrameTimeFollowsTimeScale) {
  engine.time().timeScale = 0.5f;
  engine.frame(0.1f);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.05f);
  engine.time().timeScale = 0.0f;
  engine.frame(0.1f);
  EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.0f);
  EXPECT_NEAR(engine.time().gameTime, 0.05, 1e-6);
}

TEST_F(TimeFixture, DelayedCallsByNameStandStillAtTimeScaleZero) {
  int fired = 0;
  host->invoke("AllowAgain", 1.0, [&] { ++fired; });
  EXPECT_TRUE(host->isInvoking("AllowAgain"));
  EXPECT_FALSE(host->isInvoking("Other"));
  engine.time().timeScale = 0.0f;
  for (int i = 0; i < 200; ++i) engine.frame(0.1f);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(host->isInvoking("AllowAgain"));
  engine.time().timeScale = 1.0f;
  for (int i = 0; i < 9; ++i) engine.frame(0.1f);
  EXPECT_EQ(fired, 0);
  engine.frame(0.11f);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(host->isInvoking("AllowAgain"));
}

TEST_F(TimeFixture, CancelledDelayedCallNeverRuns) {
  int fired = 0;
  host->invoke("ShowAgain", 1.0, [&] { ++fired; });
  host->cancelInvoke("ShowAgain");
  EXPECT_FALSE(host->isInvoking("ShowAgain"));
  engine.frame(2.0f);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimeFixture, DelayedCallEndsWithDestroyedObject) {
  int fired = 0;
  host->invoke("AllowAgain", 0.5, [&] { ++fired; });
  engine.destroy(obj);
  engine.frame(0.016f);
  engine.frame(1.0f);
  EXPECT_EQ(fired, 0);
}

TEST_F(TimeFixture, RoutineRunsAtOnceThenOncePerFrame) {
  int n = 0;
  host->startRoutine(countFrames(&n));
  EXPECT_EQ(n, 1);
  engine.frame(0.016f);
  EXPECT_EQ(n, 2);
  engine.frame(0.016f);
  EXPECT_EQ(n, 3);
}

TEST_F(TimeFixture, RoutinesEndOnDeactivateAndOnDestroy) {
  int n = 0;
  host->startRoutine(countFrames(&n));
  obj->setActive(false);
  engine.frame(0.016f);
  obj->setActive(true);
  engine.frame(0.016f);
  EXPECT_EQ(n, 1);

  host->startRoutine(countFrames(&n));
  EXPECT_EQ(n, 2);
  engine.destroy(obj);
  engine.frame(0.016f);  // resumes once before the destroy phase
  engine.frame(0.016f);
  EXPECT_EQ(n, 3);
}

TEST_F(TimeFixture, SecondsWaitCountsGameTime) {
  bool done = false;
  host->startRoutine(waitSeconds(1.0, &done));
  engine.time().timeScale = 0.0f;
  engine.frame(5.0f);
  EXPECT_FALSE(done);
  engine.time().timeScale = 1.0f;
  engine.frame(0.5f);
  EXPECT_FALSE(done);
  engine.frame(0.5f);
  EXPECT_TRUE(done);
}

TEST_F(TimeFixture, EndOfFrameWaitResumesAfterDrawingOncePerFrame) {
  std::vector<long long> frames;
  std::vector<Phase> seen;
  Phase current = Phase::Time;
  engine.onPhase = [&](Phase p) { current = p; };
  // Started between frames: its first step runs at once, the next at the end of frame 1.
  host->startRoutine(endOfFrameLoop(&frames, &engine, &seen, &current));
  engine.frame(0.016f);
  engine.frame(0.016f);
  EXPECT_EQ(frames, (std::vector<long long>{0, 1, 2}));
  EXPECT_EQ(seen[1], Phase::EndOfFrame);
  EXPECT_EQ(seen[2], Phase::EndOfFrame);
}

TEST_F(TimeFixture, UntilWaitResumesWhenTheOperationCompletes) {
  bool ready = false, resumed = false;
  auto r = [](bool* ready, bool* resumed) -> Routine {
    co_await Until([ready] { return *ready; });
    *resumed = true;
  };
  host->startRoutine(r(&ready, &resumed));
  engine.frame(0.016f);
  EXPECT_FALSE(resumed);
  ready = true;
  engine.frame(0.016f);
  EXPECT_TRUE(resumed);
}

TEST_F(TimeFixture, FramePhasesRunInTheDocumentedOrder) {
  std::vector<Phase> phases;
  engine.onPhase = [&](Phase p) { phases.push_back(p); };
  engine.frame(0.016f);
  EXPECT_EQ(phases, (std::vector<Phase>{Phase::Time, Phase::Start, Phase::Input, Phase::Update, Phase::Late,
                                        Phase::Animation, Phase::Destroy, Phase::Draw, Phase::EndOfFrame}));
}
