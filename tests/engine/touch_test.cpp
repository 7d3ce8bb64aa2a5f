// Every finger on the screen presses the collider under it; the first one
// is also the pointer, and only that one reaches the UI.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"

using namespace engine;

namespace {

// Counts its collider's events, and whether the pointer sending them is held.
struct Pad : Component {
  POPIT_COMPONENT(Pad)
  int over = 0, heldOver = 0, down = 0, up = 0;
  void onPointerOver() override {
    ++over;
    if (engine().eventPointer().held) ++heldOver;
  }
  void onPointerDown() override { ++down; }
  void onPointerUp() override { ++up; }
};

struct Clicks : Component {
  POPIT_COMPONENT(Clicks)
  void Click() { ++clicks; }
  int clicks = 0;
};
RegisterOperation<Clicks> clickOp("Click", &Clicks::Click);

// Three pads side by side across the middle of the screen, and a canvas.
struct TouchFixture : ::testing::Test {
  Runtime engine;
  Object* pads[3] = {};
  Object* canvas = nullptr;
  void SetUp() override {
    engine.registerScene("T", [&](Scene& s) {
      auto& cam = s.addRoot("Camera");
      cam.transform.setLocalPosition({0, 0, -10});
      cam.add<Camera>();
      for (int i = 0; i < 3; ++i) {
        pads[i] = &s.addRoot("Pad" + std::to_string(i));
        pads[i]->transform.setLocalPosition({float(i - 1) * 1.5f, 0, 0});
        pads[i]->add<BoxCollider>();
        pads[i]->add<Pad>();
      }
      canvas = &s.addRoot("Canvas");
      canvas->add<RectTransform>();
      canvas->add<Canvas>();
    });
    engine.openScene("T");
    engine.frame(0.016f);
  }
  Vec2 at(int i) const {
    return pads[i]->get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center();
  }
  Pad& pad(int i) { return *pads[i]->get<Pad>(); }
};

}  // namespace

TEST_F(TouchFixture, TwoFingersPressTwoCollidersInTheSameFrame) {
  engine.touchDown(5, at(0));
  engine.touchDown(9, at(2));
  engine.frame(0.016f);
  EXPECT_EQ(pad(0).down, 1);
  EXPECT_EQ(pad(2).down, 1);
  EXPECT_EQ(pad(0).heldOver, 1);
  EXPECT_EQ(pad(2).heldOver, 1) << "the second finger's events carry its own held pointer";
  EXPECT_EQ(pad(1).over, 0);
  // The pointer is the first finger only.
  EXPECT_TRUE(engine.pointer().held);
  EXPECT_NEAR(engine.pointer().position.x, at(0).x, 0.01f);

  // Each finger slides on its own; its release goes to the collider it went down on.
  engine.touchMove(9, at(1));
  engine.frame(0.016f);
  EXPECT_EQ(pad(1).heldOver, 1);
  EXPECT_EQ(pad(1).down, 0) << "sliding on is not a press";
  EXPECT_NEAR(engine.pointer().position.x, at(0).x, 0.01f) << "the pointer does not follow the second finger";
  ASSERT_TRUE(engine.touchUp(9));
  engine.frame(0.016f);
  EXPECT_EQ(pad(2).up, 1);
  EXPECT_EQ(pad(1).up, 0);
  EXPECT_EQ(engine.touches().size(), 1u) << "a lifted finger leaves after the frame of its release";
  EXPECT_FALSE(engine.touchUp(9)) << "a finger that is not down cannot lift";
}

TEST_F(TouchFixture, TheFirstFingerIsThePointerUntilItLifts) {
  engine.touchDown(1, at(0));
  engine.touchDown(2, at(2));
  engine.frame(0.016f);
  ASSERT_TRUE(engine.touchUp(1));
  engine.frame(0.016f);
  EXPECT_EQ(pad(0).up, 1);
  EXPECT_FALSE(engine.pointer().present) << "the pointer leaves with its finger";
  EXPECT_FALSE(engine.touchIsPointer()) << "the finger still down does not take over the pointer";
  // Still pressing: the second finger keeps popping what it is over.
  engine.frame(0.016f);
  EXPECT_EQ(pad(2).heldOver, 3);

  // The next finger down while no finger is the pointer becomes it.
  engine.touchDown(3, at(1));
  engine.frame(0.016f);
  EXPECT_TRUE(engine.pointer().held);
  EXPECT_NEAR(engine.pointer().position.x, at(1).x, 0.01f);
  EXPECT_EQ(pad(1).down, 1);
}

TEST_F(TouchFixture, OnlyTheFirstFingerReachesTheUi) {
  auto& b = canvas->addChild("Button");
  auto& rt = b.add<RectTransform>();
  rt.anchorMin = rt.anchorMax = {0, 0.5f};
  rt.pivot = {0, 0.5f};
  rt.sizeDelta = {1080.0f * at(1).x / engine.screenSize().x, 300};  // covers pad 0 only
  auto& counter = b.add<Clicks>();
  ASSERT_TRUE(bindOperation(b.add<Button>().onClick, "Clicks.Click", refOf(&counter)));
  engine.frame(0.016f);

  // A second finger tapping the button neither clicks it nor presses the pad beneath.
  engine.touchDown(1, at(2));
  engine.touchDown(2, at(0));
  engine.frame(0.016f);
  engine.touchUp(2);
  engine.frame(0.016f);
  EXPECT_EQ(counter.clicks, 0);
  EXPECT_EQ(pad(0).over, 0);
  // Went down on the button: sliding off it onto a pad does not press it either.
  engine.touchDown(4, at(0));
  engine.frame(0.016f);
  engine.touchMove(4, at(1));
  engine.frame(0.016f);
  EXPECT_EQ(pad(1).over, 0);
  engine.touchUp(4);
  engine.touchUp(1);
  engine.frame(0.016f);

  // The first finger is the pointer: it clicks.
  engine.touchDown(7, at(0));
  engine.frame(0.016f);
  engine.touchUp(7);
  engine.frame(0.016f);
  EXPECT_EQ(counter.clicks, 1);
}

TEST_F(TouchFixture, ATapWithinOneFrameIsPressedAndReleased) {
  engine.touchDown(3, at(1));
  engine.touchDown(4, at(2));
  engine.touchUp(4);
  engine.frame(0.016f);
  EXPECT_EQ(pad(2).down, 1);
  EXPECT_EQ(pad(2).up, 1);
  EXPECT_EQ(pad(2).heldOver, 0) << "released before the frame: nothing is held over it";
  EXPECT_EQ(engine.touches().size(), 1u);
}
