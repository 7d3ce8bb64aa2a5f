/*
 * Drives an animator through small state machines and reads back the state name and the object's
 * local rotation or position. The fixture opens a scene with one object that carries the flip
 * controller, then runs one frame, so a test begins with the default pose already applied. Each
 * test sets triggers or booleans and steps frames of a chosen length, so the expected angles
 * follow from the clip lengths.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UI.h"

using namespace engine;

namespace {

// A flip machine: "Front" rests at yaw 180, "ToBack" turns to yaw 0 over
// 0.5 s and rests there; "ToFront" turns back. A boolean "isHide" slides
// a panel away while true.
std::shared_ptr<AnimController> flipController() {
  // Each clip has two keys, at 0 and at len. With len 0 both fall at time 0 and hold the same yaw,
  // so "Front" is a still pose.
  auto turn = [](const char* name, float from, float to, float len) {
    auto c = std::make_shared<AnimClip>();
    c->name = name;
    c->length = len;
    c->tracks.push_back({"", AnimProperty::LocalEuler, {{0, {0, from, 0, 0}}, {len, {0, to, 0, 0}}}});
    return c;
  };
  auto ctl = std::make_shared<AnimController>();
  ctl->name = "Flip";
  ctl->states = {{"Front", turn("Front", 180, 180, 0), 1},
                 {"Back", turn("ToBack", 180, 0, 0.5f), 1},
                 {"FrontAgain", turn("ToFront", 0, 180, 0.5f), 1}};
  // States are named by their index in the list above, so reordering that list rewires the
  // machine. After the first flip it alternates between 1 and 2 and does not return to 0.
  ctl->transitions = {{0, 1, {{"ToBack", AnimCondition::Trigger}}, false},
                      {1, 2, {{"ToFront", AnimCondition::Trigger}}, false},
                      {2, 1, {{"ToBack", AnimCondition::Trigger}}, false}};
  return ctl;
}

struct AnimatorFixture : ::testing::Test {
  Runtime engine;
  Object* toy = nullptr;
  Animator* anim = nullptr;
  void SetUp() override {
    engine.registerScene("A", [&](Scene& s) {
      toy = &s.addRoot("Toy");
      anim = &toy->add<Animator>();
      anim->setController(flipController());
    });
    engine.openScene("A");
    engine.frame(1.0f / 60);
  }
  float yaw() const { return toy->transform.localEulerAngles().y; }
};

}  // namespace

TEST_F(AnimatorFixture, TriggerPlaysTheTransitionClipToItsEnd) {
  EXPECT_NEAR(yaw(), 180, 1e-3);
  anim->setTrigger("ToBack");
  // The transition and the clip's first 0.25 s happen in this one frame: halfway through 0.5 s,
  // yaw is 180 - 90 = 90. The next 0.5 s overshoots the end, and yaw stays at 0.
  engine.frame(0.25f);
  EXPECT_EQ(anim->currentState(), "Back");
  EXPECT_NEAR(yaw(), 90, 1.0);
  engine.frame(0.5f);
  EXPECT_NEAR(yaw(), 0, 1e-3);
  // A trigger is used up by the transition it fires.
  engine.frame(0.1f);
  EXPECT_EQ(anim->currentState(), "Back");
}

TEST_F(AnimatorFixture, SwitchedOffLeavesThePoseSwitchedOnResumesTheState) {
  toy->transform.setLocalEulerAngles({0, 77, 0});  // a spin has turned it
  anim->setEnabled(false);
  engine.frame(0.1f);
  EXPECT_NEAR(yaw(), 77, 1e-3);
  anim->setTrigger("ToBack");  // a flip asked for while the machine is off waits
  engine.frame(0.1f);
  EXPECT_NEAR(yaw(), 77, 1e-3);
  anim->setEnabled(true);
  // One frame of 1 s takes the waiting trigger and also runs the 0.5 s clip past its end.
  engine.frame(1.0f);
  EXPECT_EQ(anim->currentState(), "Back");
  EXPECT_NEAR(yaw(), 0, 1e-3);
}

TEST_F(AnimatorFixture, ReplacingTheControllerStartsItsDefaultState) {
  anim->setTrigger("ToBack");
  engine.frame(1.0f);
  auto hide = std::make_shared<AnimController>();
  auto shown = std::make_shared<AnimClip>();
  shown->tracks.push_back({"", AnimProperty::LocalPosition, {{0, {0, 0, 0, 0}}}});
  auto hidden = std::make_shared<AnimClip>();
  hidden->tracks.push_back({"", AnimProperty::LocalPosition, {{0, {0, -5, 0, 0}}}});
  hide->states = {{"Shown", shown, 1}, {"Hidden", hidden, 1}};
  hide->transitions = {{0, 1, {{"isHide", AnimCondition::IsTrue}}, false},
                       {1, 0, {{"isHide", AnimCondition::IsFalse}}, false}};
  anim->setController(hide);
  EXPECT_EQ(anim->currentState(), "Shown");
  anim->setBool("isHide", true);
  engine.frame(0.016f);
  EXPECT_EQ(anim->currentState(), "Hidden");
  EXPECT_NEAR(toy->transform.localPosition().y, -5, 1e-5);
  anim->setBool("isHide", false);
  engine.frame(0.016f);
  EXPECT_EQ(anim->currentState(), "Shown");
  EXPECT_NEAR(toy->transform.localPosition().y, 0, 1e-5);
}

TEST_F(AnimatorFixture, TimeScaleZeroHoldsTheClip) {
  anim->setTrigger("ToBack");
  engine.frame(0.25f);
  float mid = yaw();
  // The 1 s frame now advances the clip by 1 * 0 = 0 s; unscaled, it would have finished the turn.
  engine.time().timeScale = 0;
  engine.frame(1.0f);
  EXPECT_NEAR(yaw(), mid, 1e-3);
}
