/*
 * Drives the engine frame by frame with chosen durations and checks what game time sets off:
 * delayed calls, routines and the order of phases. A fixture opens a scene with one bare
 * component, which carries the calls and routines. The later part asks, after a frame, how long
 * the loop may rest, then passes that time and checks that the pending work runs. Durations given
 * to frame are unscaled; timeScale turns them into game time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Has no behaviour of its own; it is there to own delayed calls and routines, which end with its
// object.
struct Host : Component {
  POPIT_COMPONENT(Host)
};

struct TimeFixture : ::testing::Test {
  Runtime engine;
  Host* host = nullptr;
  Object* obj = nullptr;
  void SetUp() override {
    // The recipe fills obj and host when the scene opens, so both are set before a test body
    // starts.
    engine.registerScene("T", [&](Scene& s) {
      obj = &s.addRoot("Host");
      host = &obj->add<Host>();
    });
    engine.openScene("T");
  }
};

// Counts before it waits, so the count is one as soon as the routine starts and grows by one with
// each resume.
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

// Notes the frame number and phase before each wait, so the first entry belongs to the start and
// the later ones to resumes.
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
  // Only the first frame added game time: 0.1 * 0.5 + 0.1 * 0 = 0.05.
  EXPECT_NEAR(engine.time().gameTime, 0.05, 1e-6);
}

TEST_F(TimeFixture, DelayedCallsByNameStandStillAtTimeScaleZero) {
  int fired = 0;
  host->invoke("AllowAgain", 1.0, [&] { ++fired; });
  EXPECT_TRUE(host->isInvoking("AllowAgain"));
  EXPECT_FALSE(host->isInvoking("Other"));
  engine.time().timeScale = 0.0f;
  // Twenty unscaled seconds, far past the delay of one, yet no game time passes.
  for (int i = 0; i < 200; ++i) engine.frame(0.1f);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(host->isInvoking("AllowAgain"));
  engine.time().timeScale = 1.0f;
  // Nine frames make 0.9 s. The next adds 0.11 to reach 1.01, clear of the rounding that ten steps
  // of 0.1 could leave around 1.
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
  // This frame carries out the destroy and is too short for the 0.5 s call; the next one would
  // have been long enough to fire it.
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
  // Deactivating ends the routine rather than pausing it: n is still 1 after the object is active
  // again and a frame has run.
  obj->setActive(false);
  engine.frame(0.016f);
  obj->setActive(true);
  engine.frame(0.016f);
  EXPECT_EQ(n, 1);

  host->startRoutine(countFrames(&n));
  // The new routine's first step takes n from 1 to 2, its last resume makes it 3, and the second
  // frame adds nothing.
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
  // Five seconds at scale zero count for nothing. The two halves that follow add up to exactly 1.0
  // in binary, so the wait must end on reaching its time, not only on passing it.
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
  // Keeps the phase last reported, which the routine reads through its pointer when it resumes.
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
  // The pointers are parameters, not captures: a coroutine copies its parameters into its own
  // frame, while captures stay in the lambda object.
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

// ---- Resting: when the next frame has something to do ----

namespace {

Routine waitUntil(Until until, bool* done) {
  co_await until;
  *done = true;
}

// Asks the loop for a wake-up from its update, as a toast or a clock does.
struct Asker : Component {
  POPIT_COMPONENT(Asker)
  double in = -1;  // < 0: asks nothing
  // Asks anew in each update: zero keeps the loop awake, a positive value asks for a wake-up after
  // that many seconds.
  void update() override {
    if (in == 0)
      engine().keepAwake();
    else if (in > 0)
      engine().wakeIn(in);
  }
};

// One host on a scene of its own, for each case.
struct RestScene {
  // A new engine for each case, so nothing left pending by one case can shorten the rest of the
  // next.
  Runtime engine;
  Host* host = nullptr;
  Object* obj = nullptr;
  RestScene() {
    engine.registerScene("T", [&](Scene& s) {
      obj = &s.addRoot("Host");
      host = &obj->add<Host>();
    });
    engine.openScene("T");
  }
};

}  // namespace

// Engine::restFor after a frame, for each kind of thing pending: what the
// real-time loop sleeps before the next frame when no input comes.
TEST(Resting, RestForIsTheTimeToTheFirstThingDueAndTimeSleptRunsIt) {
  // Infinity stands for a rest with no end: nothing will fall due by itself.
  constexpr double kNever = std::numeric_limits<double>::infinity();
  bool done = false;
  struct Case {
    const char* what;
    std::function<void(RestScene&, bool*)> pend;
    double rest;
  };
  const std::vector<Case> cases = {
      {"nothing pending", [](RestScene&, bool*) {}, kNever},
      {"a call in 2 s", [](RestScene& f, bool* d) { f.host->invoke("Call", 2.0, [d] { *d = true; }); }, 2.0},
      {"a call in 2 s at half speed",
       [](RestScene& f, bool* d) {
         // Rest is in real seconds: 2 s of game time at half speed take 4.
         f.engine.time().timeScale = 0.5f;
         f.host->invoke("Call", 2.0, [d] { *d = true; });
       },
       4.0},
      {"a call in 2 s with time stopped",
       [](RestScene& f, bool* d) {
         f.engine.time().timeScale = 0.0f;
         f.host->invoke("Call", 2.0, [d] { *d = true; });
       },
       kNever},
      {"a wait of 3 s", [](RestScene& f, bool* d) { f.host->startRoutine(waitSeconds(3.0, d)); }, 3.0},
      {"a routine of every frame",
       [](RestScene& f, bool*) {
         // Static because the routine goes on writing through the pointer after this lambda has
         // returned.
         static int n = 0;
         f.host->startRoutine(countFrames(&n));
       },
       0.0},
      {"a wait for an outside answer",
       [](RestScene& f, bool* d) { f.host->startRoutine(waitUntil(Until([] { return false; }), d)); }, 0.0},
      {"a wait only frames can answer",
       [](RestScene& f, bool* d) {
         // The same predicate without this flag gives a rest of 0, since it has to be asked again
         // and again. With it, only a frame can change the answer, so the wait alone gives no
         // reason to wake.
         f.host->startRoutine(waitUntil(Until([] { return false; }, Until::kOnlyByFrames), d));
       },
       kNever},
      {"a wait whose answer may change in 5 s",
       [](RestScene& f, bool* d) {
         // The due time is passed to Until beside the predicate, which lets the loop rest until
         // then instead of polling.
         const double at = f.engine.time().gameTime + 5.0;
         f.host->startRoutine(waitUntil(Until([&f, at] { return f.engine.time().gameTime >= at; }, at), d));
       },
       5.0},
      {"a held button", [](RestScene& f, bool*) { f.engine.pointer().press(); }, 0.0},
      {"an update asking again in 1.5 s", [](RestScene& f, bool*) { f.obj->add<Asker>().in = 1.5; }, 1.5},
      {"an update keeping it awake", [](RestScene& f, bool*) { f.obj->add<Asker>().in = 0; }, 0.0},
      // Opened at the frame's end: its first frame (starts, updates, drawing) is still to come.
      {"a scene opened by the frame", [](RestScene& f, bool*) { f.engine.loadScene("T"); }, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestScene f;
    done = false;
    c.pend(f, &done);
    f.engine.frame(1.0f / 60);
    const double rest = f.engine.restFor();
    // Compared apart because EXPECT_NEAR would subtract infinity from infinity and get NaN. There
    // is also no finite time to pass, so the case ends here.
    if (c.rest == kNever) {
      EXPECT_EQ(rest, kNever);
      continue;
    }
    // The work was set up before the frame, which used up to 1/60 s of the delay: a 2 s call has
    // about 1.983 s left.
    EXPECT_NEAR(rest, c.rest, 1.0 / 60 + 1e-6);
    // These cases never set done, so there is nothing to check after the rest. A new row with a
    // rest of 1.5 would be skipped here too.
    if (c.rest == 0.0 || c.rest == 1.5) continue;
    // The rest slept, then one frame: what fell due runs in it.
    f.engine.passTime(rest);
    f.engine.frame(1.0f / 60);
    EXPECT_TRUE(done);
  }
}
