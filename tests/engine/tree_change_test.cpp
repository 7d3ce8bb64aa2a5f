// The frame finds cameras, colliders, canvases and the active components
// again whenever the tree changes, and survives changes made in the middle
// of a pass over it.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"

using namespace engine;

namespace {

// Counts pointer-over calls. The tests read the difference over a single frame through
// oversAfterFrame, so earlier hits don't matter.
struct Hits : Component {
  POPIT_COMPONENT(Hits)
  int over = 0;
  void onPointerOver() override { ++over; }
};

struct Counter : Component {
  POPIT_COMPONENT(Counter)
  int updates = 0;
  void update() override { ++updates; }
};

// Runs an action on its first update.
struct Once : Component {
  POPIT_COMPONENT(Once)
  std::function<void()> action;
  // The action is moved into a local and the member emptied before the call, so it runs at most
  // once. The function also outlives this component if the action drops the object or scene that
  // holds it.
  void update() override {
    if (auto a = std::exchange(action, nullptr)) a();
  }
};

struct TreeFixture : ::testing::Test {
  Runtime engine;
  Object* camera = nullptr;
  // The camera sits at z -10 and the pointer in the middle of the screen, so a box added at the
  // origin lies under it. A frame has already run when a test body starts, so whatever the test
  // adds is a change to a tree the engine has been over.
  void SetUp() override {
    engine.registerScene("S", [&](Scene& s) {
      camera = &s.addRoot("Camera");
      camera->transform.setLocalPosition({0, 0, -10});
      camera->add<Camera>();
    });
    engine.registerScene("Other", [](Scene& s) { s.addRoot("Alone").add<Counter>(); });
    engine.openScene("S");
    engine.pointer().moveTo(engine.screenSize() * 0.5f);
    engine.frame(0.016f);
  }
  // The object must carry Hits, as the result of get is used unchecked.
  int oversAfterFrame(Object& o) {
    int before = o.get<Hits>()->over;
    engine.frame(0.016f);
    return o.get<Hits>()->over - before;
  }
};

}  // namespace

TEST_F(TreeFixture, AColliderAddedLaterIsHit) {
  auto& box = engine.scene().addRoot("Box");
  box.add<BoxCollider>();
  box.add<Hits>();
  EXPECT_EQ(oversAfterFrame(box), 1);
}

TEST_F(TreeFixture, ActivityAndParentsDecideWhatIsHit) {
  auto& box = engine.scene().addRoot("Box");
  box.add<BoxCollider>();
  box.add<Hits>();
  auto& hidden = engine.scene().addRoot("Hidden");
  hidden.setActive(false);
  EXPECT_EQ(oversAfterFrame(box), 1);
  box.setActive(false);
  EXPECT_EQ(oversAfterFrame(box), 0);
  box.setActive(true);
  EXPECT_EQ(oversAfterFrame(box), 1);
  // The box stays active itself; only its new parent is off, which is enough to stop the hits.
  box.setParent(&hidden);
  EXPECT_EQ(oversAfterFrame(box), 0);
  hidden.setActive(true);
  EXPECT_EQ(oversAfterFrame(box), 1);
  // Only the collider is switched off here. The object and its Hits stay active, so the collider
  // alone decides.
  box.get<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(oversAfterFrame(box), 0);
}

TEST_F(TreeFixture, TheMainCameraFollowsTheTree) {
  EXPECT_EQ(Camera::main(), camera->get<Camera>());
  auto& second = engine.scene().addRoot("Second");
  second.add<Camera>();
  EXPECT_EQ(Camera::main(), camera->get<Camera>());
  camera->setActive(false);
  EXPECT_EQ(Camera::main(), second.get<Camera>());
  // The first camera is still inactive, so with this one gone there is none left and main gives
  // null.
  engine.destroy(&second);
  engine.frame(0.016f);
  EXPECT_EQ(Camera::main(), nullptr);
  camera->setActive(true);
  EXPECT_EQ(Camera::main(), camera->get<Camera>());
}

TEST_F(TreeFixture, AnObjectLetGoOfDuringUpdatesIsSkippedSafely) {
  // First is added ahead of Holder so that its update comes earlier in the pass than the one of
  // Dropped.
  auto& first = engine.scene().addRoot("First");
  auto& holder = engine.scene().addRoot("Holder");
  auto& dropped = holder.addChild("Dropped");
  int droppedUpdates = 0;
  dropped.add<Once>().action = [&] { ++droppedUpdates; };
  Ref<Object> ref = dropped.ref();
  // The last owner of "Dropped" lets go of it before its turn in the same pass.
  first.add<Once>().action = [&] { dropped.setParent(nullptr); };
  engine.frame(0.016f);
  EXPECT_EQ(droppedUpdates, 0);
  EXPECT_FALSE(ref);  // gone once the pass is over
}

TEST_F(TreeFixture, ASceneOpenedDuringUpdatesReplacesTheOldOneSafely) {
  auto& first = engine.scene().addRoot("First");
  engine.scene().addRoot("Later").add<Counter>();
  // The action replaces the very scene that holds the running component and Later, whose turn is
  // still to come.
  first.add<Once>().action = [&] { engine.openScene("Other"); };
  engine.frame(0.016f);
  ASSERT_NE(engine.find("Alone"), nullptr);
  EXPECT_EQ(engine.find("Later"), nullptr);
  engine.frame(0.016f);
  // At least one, not exactly one: whether the new scene already updates in the frame that opened
  // it is left open.
  EXPECT_GE(engine.find("Alone")->get<Counter>()->updates, 1);
}

TEST_F(TreeFixture, ComponentsAddedDuringUpdatesRunFromTheNextFrame) {
  auto& first = engine.scene().addRoot("First");
  Counter* added = nullptr;
  // The pointer is kept so that the count can be read after each frame: 0 in the frame that added
  // it, 1 after the next.
  first.add<Once>().action = [&] { added = &engine.scene().addRoot("New").add<Counter>(); };
  engine.frame(0.016f);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->updates, 0);
  engine.frame(0.016f);
  EXPECT_EQ(added->updates, 1);
}
