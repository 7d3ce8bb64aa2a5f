/*
 * Drives a pop toy through a Runtime with simulated pointer input and frames stepped by hand, then
 * checks what presses, flips and spins leave behind. The fixture builds a small scene in code;
 * tests touch, drag or call the toy's methods, advance frames and read back counters, flags, yaw
 * and recorded sounds. Completing a side starts a flip and clears isPopAllowed for a second, so
 * tests that go on to the other side wait 1.1 s first. The toy's pointers are filled when the
 * scene opens, so open() must come before their use. A smaller fixture checks an area's delayed
 * return.
 */
#include <gtest/gtest.h>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Audio.h"
#include "game/play/AdventureGameHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/HideOrShowArea.h"
#include "game/toy/PopCountHandler.h"
#include "support/ToyRecipe.h"

using namespace game;

using namespace engine;
using toytest::BuiltToy;

namespace {

// Sixty frames make a second of game time, so 54 frames are 0.9 s.
constexpr float kDt = 1.0f / 60;

// The toy holds plain pointers into the scene that the engine owns. They are empty until open()
// has run.
struct ToyFixture : ::testing::Test {
  Runtime engine;
  BuiltToy toy;
  SoundHandler* sound = nullptr;
  // Read by the scene builder, so a test must change it before open(); later changes have no
  // effect on the built toy.
  toytest::ToyOptions options;

  // The builder captures withSound by reference, so it may only run while open() is still on the
  // stack.
  void open(bool withSound = true) {
    engine.registerScene("Game", [&](Scene& s) {
      toytest::addCamera(s);
      if (withSound) {
        auto& so = s.addRoot("Sound");
        sound = &so.add<SoundHandler>();
        // The child's place under "Sound" gives the path "Sound/PopSource" that the recorded plays
        // are compared with.
        auto& src = so.addChild("PopSource").add<AudioSource>();
        sound->PopSource = refOf(&src);
        sound->PopClip = std::make_shared<AudioClip>(AudioClip{"pop", 48000, 1, std::vector<float>(4800, 0.1f)});
      }
      auto& area = s.addRoot("Models");
      toy = toytest::buildToy(area, options);
    });
    engine.openScene("Game");
    engine.frame(kDt);  // first start: presses allowed
  }
  // popCount is static and outlives the fixture, so without this reset a test would start with the
  // presses of the one before.
  void SetUp() override { PopCountHandler::popCount = 0; }

  // The cast is unchecked: it holds only as long as the Runtime is running with its recording
  // audio.
  RecordingAudio& audio() { return static_cast<RecordingAudio&>(engine.audio()); }
  // The number of sounds played so far. The const_cast is needed only because audio() is not
  // const; nothing is changed.
  size_t pops() const { return const_cast<ToyFixture*>(this)->audio().played.size(); }
  // The reading wraps at 360: a spin of 250 degrees from 180 reads 70, not 430.
  float yaw() const { return toy.root->transform.eulerAngles().y; }
  // Completes the side that faces the pointer, which starts the flip. A second call counts only
  // after the block that follows has run out.
  void pressAll() {
    toytest::dragOver(engine, toy.bubbles);
    toytest::lift(engine);
  }
  // Every bubble shows the given row of its four renderers.
  void expectRow(const PopCheck& b, bool pressed) {
    // The two back renderers mirror the front ones: a bubble pushed in on the front bulges on the
    // back, so exactly one of each pair is on.
    EXPECT_EQ(b.FrontPop->enabled(), !pressed);
    EXPECT_EQ(b.FrontPopPressed->enabled(), pressed);
    EXPECT_EQ(b.BackPop->enabled(), pressed);
    EXPECT_EQ(b.BackPopPressed->enabled(), !pressed);
  }
};

}  // namespace

TEST_F(ToyFixture, StartAllowsPressesAndHandsEveryBubbleItsOwner) {
  open();
  EXPECT_TRUE(toy.checker->isPopAllowed);
  for (auto* b : toy.bubbles) {
    EXPECT_EQ(b->all_pop.get(), toy.checker);
    expectRow(*b, false);
  }
}

// Two distinct bubbles are touched, one of them for many frames and the other twice, so every
// counter must end at 2.
TEST_F(ToyFixture, DragPressesEachBubbleOnceAndRepeatsAreHarmless) {
  open();
  auto* a = toy.bubbles[0];
  auto* b = toy.bubbles[1];
  // Resting on a bubble fires its detector every frame; it counts once.
  toytest::touch(engine, toytest::screenPointOf(engine, *a));
  for (int i = 0; i < 5; ++i) engine.frame(kDt);
  // a is already pressed and b comes twice, so this drag adds one press, not three.
  toytest::dragOver(engine, {b, a, b});
  EXPECT_EQ(toy.checker->poped_count, 2);
  EXPECT_EQ(PopCountHandler::popCount, 2);
  EXPECT_EQ(pops(), 2u);
  expectRow(*a, true);
  expectRow(*b, true);
  expectRow(*toy.bubbles[2], false);
  // The loop checks where the sounds came from; their number was compared above, so an empty list
  // cannot slip through.
  for (auto& p : audio().played) {
    EXPECT_EQ(p.clip, "pop");
    EXPECT_TRUE(p.oneShot);
    EXPECT_EQ(p.source, "Sound/PopSource");
  }
}

// The pointer moves onto the bubble but is never pressed, so the detector must not count it.
TEST_F(ToyFixture, HoveringWithoutTheButtonPressesNothing) {
  open();
  engine.pointer().moveTo(toytest::screenPointOf(engine, *toy.bubbles[0]));
  engine.frame(kDt);
  engine.frame(kDt);
  EXPECT_FALSE(toy.bubbles[0]->isFrontPopped);
  EXPECT_EQ(PopCountHandler::popCount, 0);
}

// Calls the press methods directly, past the pointer, to show that each refuses when its side is
// not the one facing the player.
TEST_F(ToyFixture, BackPushOnTheFrontAndFrontPressOnTheBackDoNothing) {
  open();
  toy.bubbles[0]->PopCheckingBack();  // not bulging, and the front faces us
  EXPECT_EQ(toy.checker->poped_count, 0);
  pressAll();
  // Longer than the one second block, so the refusal below can come only from the side and not
  // from isPopAllowed.
  toytest::wait(engine, 1.1f);
  ASSERT_TRUE(toy.checker->isAtBackSide);
  ASSERT_TRUE(toy.checker->isPopAllowed);
  toy.bubbles[0]->PopCheckingFront();  // the back faces us
  EXPECT_EQ(toy.checker->poped_count, 0);
  // Still true from the front pass: the refused call neither counted nor changed the bubble.
  EXPECT_TRUE(toy.bubbles[0]->isFrontPopped);
}

TEST_F(ToyFixture, LastFrontPressFlipsAndTheNextSecondIsIgnored) {
  options.flipSeconds = 0.2f;  // shorter than the block: the block still holds
  open();
  int n = int(toy.bubbles.size());
  // Leaves one bubble open, so the moment the side completes can be seen on its own.
  std::vector<PopCheck*> allButLast(toy.bubbles.begin(), toy.bubbles.end() - 1);
  toytest::dragOver(engine, allButLast);
  EXPECT_FALSE(toy.checker->isAtBackSide);
  toytest::dragOver(engine, {toy.bubbles.back()});
  EXPECT_TRUE(toy.checker->isAtBackSide);  // at once, while the flip plays
  EXPECT_FALSE(toy.checker->isPopAllowed);
  // The count for the side restarts with the flip, while popCount keeps the running total.
  EXPECT_EQ(toy.checker->poped_count, 0);
  EXPECT_EQ(toy.anim->currentState(), "ToBack");

  // 0.9 s of dragging over the back side pushes nothing.
  for (int i = 0; i < 54; ++i) toytest::dragOver(engine, {toy.bubbles[size_t(i) % size_t(n)]});
  EXPECT_EQ(toy.checker->poped_count, 0);
  // The total stays at the n front presses, so nothing was added during the block.
  EXPECT_EQ(PopCountHandler::popCount, n);
  for (auto* b : toy.bubbles) EXPECT_TRUE(b->isFrontPopped);

  toytest::lift(engine);
  // With the 0.9 s already spent this passes the one second mark, and the block has ended.
  toytest::wait(engine, 0.15f);
  EXPECT_TRUE(toy.checker->isPopAllowed);
  toytest::dragOver(engine, {toy.bubbles[0]});
  EXPECT_EQ(toy.checker->poped_count, 1);
  // A push on the back undoes the front press, so the same flag returns to false.
  EXPECT_FALSE(toy.bubbles[0]->isFrontPopped);
}

// Each bubble is pressed once from each side, so one cycle adds 2 * n to the total and to the
// sounds, and leaves the bubbles as they began.
TEST_F(ToyFixture, FullCycleAddsTwiceTheBubblesAndComesBackToTheFront) {
  open();
  int n = int(toy.bubbles.size());
  pressAll();
  toytest::wait(engine, 1.1f);
  EXPECT_NEAR(yaw(), 0.0f, 1e-3f);  // the flip's rest pose on the back
  pressAll();
  EXPECT_EQ(PopCountHandler::popCount, 2 * n);
  // Zero again because completing the back restarts the count just as completing the front did.
  EXPECT_EQ(toy.checker->poped_count, 0);
  EXPECT_FALSE(toy.checker->isAtBackSide);
  EXPECT_EQ(toy.anim->currentState(), "ToFront");
  EXPECT_EQ(pops(), size_t(2 * n));
  for (auto* b : toy.bubbles) expectRow(*b, false);
  toytest::wait(engine, 1.1f);
  EXPECT_NEAR(yaw(), 180.0f, 1e-3f);
  EXPECT_TRUE(toy.checker->isPopAllowed);
}

// Without the "Sound" object the sound pointer stays null and no SoundHandler exists. Presses must
// still count and complete the side.
TEST_F(ToyFixture, ToyWorksWithoutASoundController) {
  open(false);
  pressAll();
  EXPECT_TRUE(toy.checker->isAtBackSide);
  EXPECT_TRUE(audio().played.empty());
}

TEST_F(ToyFixture, BubbleMissingFromTheListNeverGetsAnOwnerAndStaysInert) {
  open();
  // A toy listing one bubble fewer: never completes its side early or late
  // because of that bubble, and the bubble itself does nothing.
  toy.checker->AllPops.pop_back();
  PopCheck* stray = toy.bubbles.back();
  // Opening the scene already gave this bubble its owner, so the link is cut by hand to reach the
  // state of a bubble that was never listed.
  stray->all_pop.reset();
  stray->PopCheckingFront();
  EXPECT_FALSE(stray->isFrontPopped);
  EXPECT_EQ(PopCountHandler::popCount, 0);
}

// isPopAllowed has no record of who cleared it, so a delayed write of true overrides a block set
// in the meantime.
TEST_F(ToyFixture, BlockerAndFlipShareOneFlagLastWriterWins) {
  open();
  pressAll();
  // A play controller blocks (exit confirmation) during the flip's second;
  // the flip's delayed AllowAgain still re-allows presses.
  toy.checker->isPopAllowed = false;
  toytest::wait(engine, 1.1f);
  EXPECT_TRUE(toy.checker->isPopAllowed);
  // The flip's delayed write has already happened, so this time nothing turns the flag back on and
  // the press is refused.
  toy.checker->isPopAllowed = false;
  toytest::dragOver(engine, {toy.bubbles[0]});
  EXPECT_EQ(toy.checker->poped_count, 0);
}

TEST_F(ToyFixture, SpinTurnsOncePerFrameAtTheEndAtHundredDegreesPerSecond) {
  open();
  float before = yaw();
  // Sets the last frame time to 0.05 s, which the first spin step uses: 100 degrees per second *
  // 0.05 s = 5 degrees.
  engine.frame(0.05f);
  toy.checker->Rotation360Degree();  // the step runs at once, with the last frame time
  EXPECT_FALSE(toy.checker->isPopAllowed);
  EXPECT_FALSE(toy.anim->enabled());
  EXPECT_NEAR(yaw(), before + 5.0f, 1e-3f);

  // Seen from a per-frame hook, this frame's turn has not happened yet.
  struct Probe : Component {
    POPIT_COMPONENT(Probe)
    Object* toy = nullptr;
    float seen = 0;
    void update() override { seen = toy->transform.eulerAngles().y; }
  };
  auto& probe = engine.scene().addRoot("Probe").add<Probe>();
  probe.toy = toy.root;
  engine.frame(0.1f);
  // The probe still reads the 5 degrees of the first step. The 0.1 s frame adds its 10 only after
  // the update hooks, which gives 15, and the 0.2 s frame then adds 20 for 35.
  EXPECT_NEAR(probe.seen, before + 5.0f, 1e-3f);
  EXPECT_NEAR(yaw(), before + 15.0f, 1e-3f);
  engine.frame(0.2f);
  EXPECT_NEAR(yaw(), before + 35.0f, 1e-3f);
  // Presses are refused while it spins.
  toytest::dragOver(engine, {toy.bubbles[0]});
  EXPECT_EQ(PopCountHandler::popCount, 0);
}

// The button has three answers: ignored while a flip blocks presses, start or stop a spin when
// free, and ignored again while the toy turns back.
TEST_F(ToyFixture, SpinButtonIsIgnoredAfterAFlipAndDuringTheTurnBack) {
  open();
  pressAll();
  toy.checker->Rotation360Degree();
  engine.frame(kDt);
  EXPECT_TRUE(toy.anim->enabled());  // ignored: the machine still runs

  toytest::wait(engine, 1.1f);
  toy.checker->Rotation360Degree();  // spin
  // Half a second of spin leaves the toy about 50 degrees from its rest pose, so the turn back
  // takes more than the two frames checked below.
  toytest::wait(engine, 0.5f);
  toy.checker->Rotation360Degree();  // stop: turn back begins
  engine.frame(kDt);
  toy.checker->Rotation360Degree();  // ignored while it turns back
  engine.frame(kDt);
  EXPECT_FALSE(toy.anim->enabled());
  toytest::wait(engine, 1.0f);
  EXPECT_TRUE(toy.anim->enabled());
  EXPECT_TRUE(toy.checker->isPopAllowed);
  // The flip at the start left the toy on its back, whose rest yaw is 0, so that is where the turn
  // must end.
  EXPECT_NEAR(yaw(), 0.0f, 1e-3f);
}

namespace {
// One stop of the spin: the side it began on, how long it ran, and where and in which direction
// the yaw must return.
struct TurnBackCase {
  bool onBack;
  float spinSeconds;
  float target;
  bool falls;  // the yaw only falls (else only rises) on its way
};
}  // namespace

// Joins the toy fixture with gtest's parameter interface, so the test body below runs once for
// each TurnBackCase.
class TurnBack : public ToyFixture, public ::testing::WithParamInterface<TurnBackCase> {};

TEST_P(TurnBack, ReachesTheRestPoseByTheNumericDifferenceThenAllowsPresses) {
  const TurnBackCase c = GetParam();
  open();
  // The back can be reached only by completing the front, which is why popCount is expected to be
  // the bubble count in these cases.
  if (c.onBack) {
    pressAll();
    toytest::wait(engine, 1.1f);
  }
  toy.checker->Rotation360Degree();
  toytest::wait(engine, c.spinSeconds, 0.05f);
  toy.checker->Rotation360Degree();
  float last = yaw();
  // The frame bound keeps a turn that never ends from hanging the run; the ASSERT after the loop
  // then reports it.
  for (int frames = 0; !toy.checker->isPopAllowed && frames < 1000; ++frames) {
    engine.frame(kDt);
    float now = yaw();
    // The direction is checked on each frame, with a small tolerance for rounding. A shorter way
    // from 330 up through 360 would end at the same pose but fail here.
    if (c.falls)
      EXPECT_LE(now, last + 1e-3f);
    else
      EXPECT_GE(now, last - 1e-3f);
    // Presses come back only once the rest pose is reached.
    if (toy.checker->isPopAllowed)
      EXPECT_NEAR(now, c.target, 1e-3f);
    else if (std::fabs(now - c.target) > 1e-3f) {
      // Tries both sides in mid turn. Neither call may count, which the popCount check after the
      // loop proves.
      toy.bubbles[0]->PopCheckingFront();
      toy.bubbles[0]->PopCheckingBack();
    }
    last = now;
  }
  EXPECT_EQ(PopCountHandler::popCount, c.onBack ? int(toy.bubbles.size()) : 0);
  ASSERT_TRUE(toy.checker->isPopAllowed);
  EXPECT_NEAR(yaw(), c.target, 1e-3f);
  EXPECT_TRUE(toy.anim->enabled());
  // Switching the machine back on shows no jump.
  engine.frame(kDt);
  EXPECT_NEAR(yaw(), c.target, 1e-3f);
  toytest::dragOver(engine, {toy.bubbles[0]});
  EXPECT_EQ(toy.checker->poped_count, 1);
}

// The spin runs at 100 degrees per second from the rest yaw of its side, so the start of the turn
// is target + 100 * seconds, less 360 when it passes that: 180 + 250 = 430 reads 70.
INSTANTIATE_TEST_SUITE_P(Sides, TurnBack,
                         ::testing::Values(TurnBackCase{false, 1.0f, 180.0f, true},   // 280 down to 180
                                           TurnBackCase{false, 2.5f, 180.0f, false},  // 70 up to 180
                                           TurnBackCase{true, 0.3f, 0.0f, true},      // 30 down to 0
                                           TurnBackCase{true, 3.3f, 0.0f, true}),     // 330 down to 0, the long way
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names and
                           // they must differ, so seconds become whole tenths: 2.5 on the front
                           // gives FrontSpin25Tenths.
                           return std::string(info.param.onBack ? "Back" : "Front") + "Spin" +
                                  std::to_string(int(info.param.spinSeconds * 10)) + "Tenths";
                         });

// Flip block, spin and turn back all run on scaled time, so a timeScale of 0 must hold each of
// them where it is.
TEST_F(ToyFixture, StoppedGameTimeFreezesSpinAndDelays) {
  open();
  pressAll();
  engine.time().timeScale = 0.0f;
  toytest::wait(engine, 3.0f);
  EXPECT_FALSE(toy.checker->isPopAllowed);  // the 1 s block does not elapse
  engine.time().timeScale = 1.0f;
  toytest::wait(engine, 1.1f);
  ASSERT_TRUE(toy.checker->isPopAllowed);

  toy.checker->Rotation360Degree();
  // One frame of spin moves the toy off its rest pose, so the turn back has a distance left to
  // cover.
  engine.frame(kDt);
  engine.time().timeScale = 0.0f;
  float frozen = yaw();
  toytest::wait(engine, 2.0f);
  EXPECT_NEAR(yaw(), frozen, 1e-4f);
  toy.checker->Rotation360Degree();  // the turn back stands still too
  toytest::wait(engine, 2.0f);
  EXPECT_NEAR(yaw(), frozen, 1e-4f);
  EXPECT_FALSE(toy.checker->isPopAllowed);
}

// The first press is made before adventure mode is on and stays unreported. The reports are then n
// - 1 on the front and n on the back, 2 * n - 1 in all, while popCount has the full 2 * n.
TEST_F(ToyFixture, AdventureToyReportsEveryPressAndItsCompletion) {
  open();
  auto& advObj = engine.scene().addRoot("Adventure");
  auto& adventure = advObj.add<AdventureGameHandler>();
  ASSERT_EQ(AdventureGameHandler::Instance.get(), &adventure);
  int n = int(toy.bubbles.size());

  // Not in adventure mode: nothing is reported.
  toytest::dragOver(engine, {toy.bubbles[0]});
  EXPECT_EQ(adventure.TotalPops, 0);
  EXPECT_EQ(toy.checker->adventure_popped, 0);

  toy.checker->isAdventureMode = true;
  // Starts at the second bubble, since the first is already pressed and would not count again.
  std::vector<PopCheck*> rest(toy.bubbles.begin() + 1, toy.bubbles.end());
  toytest::dragOver(engine, rest);
  toytest::lift(engine);
  toytest::wait(engine, 1.1f);
  pressAll();
  EXPECT_EQ(adventure.TotalPops, 2 * n - 1);
  EXPECT_EQ(toy.checker->adventure_popped, 2 * n - 1);
  // The completing press still finishes its flip on the outgoing toy.
  EXPECT_FALSE(toy.checker->isAtBackSide);
  EXPECT_EQ(PopCountHandler::popCount, 2 * n);
}

// No AdventureGameHandler is added here, so the toy's own count must advance and the side must
// flip without anyone to report to.
TEST_F(ToyFixture, AdventureToyWithoutTheControllerStillPlays) {
  open();
  toy.checker->isAdventureMode = true;
  pressAll();
  EXPECT_EQ(toy.checker->adventure_popped, int(toy.bubbles.size()));
  EXPECT_TRUE(toy.checker->isAtBackSide);
}

namespace {
// A scene with one area that can be touched and an Animator, whose "isHide" flag is the result the
// tests read.
struct AreaFixture : ::testing::Test {
  Runtime engine;
  Animator* anim = nullptr;
  Object* area = nullptr;
  void SetUp() override {
    engine.registerScene("A", [&](Scene& s) {
      toytest::addCamera(s);
      area = &s.addRoot("Area");
      area->add<BoxCollider>();
      anim = &area->add<Animator>();
      area->add<HideOrShowArea>().hideShowAnim = refOf(anim);
    });
    engine.openScene("A");
  }
  // The middle of the screen, where the tests expect the area to be hit.
  Vec2 onArea() const { return engine.screenSize() * 0.5f; }
};
}  // namespace

TEST_F(AreaFixture, HiddenWhileHeldAndForOneSecondAfterTheLastRelease) {
  toytest::touch(engine, onArea());
  EXPECT_TRUE(anim->getBool("isHide"));
  engine.pointer().moveTo(toytest::offToy());  // released elsewhere: still this press
  toytest::lift(engine);
  toytest::wait(engine, 0.5f);
  EXPECT_TRUE(anim->getBool("isHide"));
  toytest::touch(engine, onArea());  // within the second: stays hidden
  toytest::lift(engine);
  // 0.9 s after the second release is 1.4 s after the first, so still being hidden shows that the
  // second press replaced the first wait. The 0.2 s that follow pass the full second.
  toytest::wait(engine, 0.9f);
  EXPECT_TRUE(anim->getBool("isHide"));
  toytest::wait(engine, 0.2f);
  EXPECT_FALSE(anim->getBool("isHide"));
}

// Three seconds is well past the one second delay, so the delay must not start before the release.
TEST_F(AreaFixture, StaysHiddenWhileThePointerIsHeld) {
  toytest::touch(engine, onArea());
  toytest::wait(engine, 3.0f);
  EXPECT_TRUE(anim->getBool("isHide"));
}
