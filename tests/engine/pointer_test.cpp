#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"

using namespace engine;

namespace {

struct Events : Component {
  POPIT_COMPONENT(Events)
  int over = 0, down = 0, up = 0;
  void onPointerOver() override { ++over; }
  void onPointerDown() override { ++down; }
  void onPointerUp() override { ++up; }
};

// What the tests' buttons are bound to.
struct ClickCounter : Component {
  POPIT_COMPONENT(ClickCounter)
  void Click() { ++clicks; }
  int clicks = 0;
};
RegisterOperation<ClickCounter> clickOp("Click", &ClickCounter::Click);

struct PointerFixture : ::testing::Test {
  Runtime engine;
  Object* near = nullptr;
  Object* far = nullptr;
  Object* canvas = nullptr;
  void SetUp() override {
    engine.registerScene("P", [&](Scene& s) {
      auto& cam = s.addRoot("Camera");
      cam.transform.localPosition = {0, 0, -10};
      cam.add<Camera>();
      near = &s.addRoot("Near");
      near->add<BoxCollider>();
      near->add<Events>();
      far = &s.addRoot("Far");
      far->transform.localPosition = {0, 0, 5};
      far->transform.localScale = {4, 4, 1};
      far->add<BoxCollider>();
      far->add<Events>();
      canvas = &s.addRoot("Canvas");
      canvas->add<RectTransform>();
      canvas->add<Canvas>();
    });
    engine.openScene("P");
  }
  Vec2 centre() const { return engine.screenSize() * 0.5f; }
};

}  // namespace

TEST_F(PointerFixture, NearestEnabledColliderGetsTheEvents) {
  engine.pointer().moveTo(centre());
  engine.pointer().press();
  engine.frame(0.016f);
  EXPECT_EQ(near->get<Events>()->down, 1);
  EXPECT_EQ(near->get<Events>()->over, 1);
  EXPECT_EQ(far->get<Events>()->down, 0);

  near->get<BoxCollider>()->setEnabled(false);
  engine.frame(0.016f);
  EXPECT_EQ(far->get<Events>()->over, 1);
}

TEST_F(PointerFixture, ReleaseGoesToThePressedColliderWhereverThePointerIs) {
  engine.pointer().moveTo(centre());
  engine.pointer().press();
  engine.frame(0.016f);
  engine.pointer().moveTo({1, 1});
  engine.pointer().release();
  engine.frame(0.016f);
  EXPECT_EQ(near->get<Events>()->up, 1);
}

TEST_F(PointerFixture, ColliderProjectsWhereTheRayHitsIt) {
  auto* cam = Camera::main();
  Rect r = near->get<BoxCollider>()->screenRect(*cam, engine.screenSize());
  EXPECT_TRUE(r.contains(centre()));
  Ray ray = cam->screenPointToRay(r.center(), engine.screenSize());
  EXPECT_GT(near->get<BoxCollider>()->raycast(ray), 0.0f);
  Ray off = cam->screenPointToRay({r.x + r.w + 20, r.y + r.h + 20}, engine.screenSize());
  EXPECT_LT(near->get<BoxCollider>()->raycast(off), 0.0f);
}

TEST_F(PointerFixture, InteractableUiTakesThePointerFirst) {
  auto& btnObj = canvas->addChild("Button");
  auto& rt = btnObj.add<RectTransform>();
  rt.sizeDelta = {400, 400};
  auto& button = btnObj.add<Button>();
  auto& counter = btnObj.add<ClickCounter>();
  ASSERT_TRUE(bindOperation(button.onClick, "ClickCounter.Click", refOf(&counter)));
  const int& clicks = counter.clicks;
  engine.pointer().moveTo(centre());
  engine.pointer().press();
  engine.frame(0.016f);
  engine.pointer().release();
  engine.frame(0.016f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(near->get<Events>()->over, 0);
  EXPECT_EQ(near->get<Events>()->down, 0);

  // Hidden, it neither clicks nor covers the collider.
  btnObj.setActive(false);
  engine.pointer().press();
  engine.frame(0.016f);
  engine.pointer().release();
  engine.frame(0.016f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(near->get<Events>()->down, 1);
}

TEST_F(PointerFixture, CodeListenersAreRemovedContentBindingsStay) {
  Event<> ev;
  auto& counter = near->add<ClickCounter>();
  int code = 0;
  ASSERT_TRUE(bindOperation(ev, "ClickCounter.Click", refOf(&counter)));
  ev.addListener("Code.Added", [&] { ++code; });
  ev.removeAllListeners();
  ev.addListener("Code.Again", [&] { ++code; });
  ev.invoke();
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ev.names(), (std::vector<std::string>{"ClickCounter.Click", "Code.Again"}));
}

TEST(SizeMarkup, SplitsRunsBySize) {
  auto runs = parseSizeMarkup("12:<size=60>34</size>", 100);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "12:");
  EXPECT_EQ(runs[0].size, 100);
  EXPECT_EQ(runs[1].text, "34");
  EXPECT_EQ(runs[1].size, 60);
  EXPECT_EQ(plainText("a<size=x>b"), "a<size=x>b");
}
