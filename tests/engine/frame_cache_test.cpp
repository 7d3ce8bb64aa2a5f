#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"

using namespace engine;

namespace {

struct Counter : Component {
  POPIT_COMPONENT(Counter)
  int starts = 0, updates = 0;
  void start() override { ++starts; }
  void update() override { ++updates; }
};

struct Quiet : Component {
  POPIT_COMPONENT(Quiet)
};

struct Adder : Component {
  POPIT_COMPONENT(Adder)
  Counter* added = nullptr;
  void update() override {
    if (!added) added = &object().addChild("Late").add<Counter>();
  }
};

}  // namespace

// The engine keeps its per-frame lists between frames; these are the changes
// that must still show at once.
TEST(FrameCache, ChangesBetweenAndDuringFramesTakeEffect) {
  Runtime engine;
  Object* a = nullptr;
  Counter* counter = nullptr;
  engine.registerScene("S", [&](Scene& s) {
    a = &s.addRoot("A");
    counter = &a->add<Counter>();
    counter->setEnabled(false);
    a->add<Quiet>();
  });
  engine.openScene("S");
  engine.frame(0.01f);
  EXPECT_EQ(counter->starts, 0);
  counter->setEnabled(true);  // enabled later: starts in the next frame
  engine.frame(0.01f);
  EXPECT_EQ(counter->starts, 1);
  EXPECT_EQ(counter->updates, 1);
  a->setActive(false);
  engine.frame(0.01f);
  EXPECT_EQ(counter->updates, 1);
  a->setActive(true);
  engine.frame(0.01f);
  EXPECT_EQ(counter->updates, 2);

  // Added during an update: not this frame, from the next one on.
  auto& adder = engine.scene().addRoot("B").add<Adder>();
  engine.frame(0.01f);
  ASSERT_NE(adder.added, nullptr);
  EXPECT_EQ(adder.added->updates, 0);
  engine.frame(0.01f);
  EXPECT_EQ(adder.added->starts, 1);
  EXPECT_EQ(adder.added->updates, 1);

  // A destroyed component's handle is empty as soon as the frame is over.
  Ref<Counter> handle = refOf(counter);
  engine.destroy(a);
  engine.frame(0.01f);
  EXPECT_FALSE(handle);
}

TEST(FrameCache, CamerasAndCollidersFollowActivity) {
  Runtime engine;
  Object* first = nullptr;
  Object* second = nullptr;
  Object* box = nullptr;
  engine.registerScene("S", [&](Scene& s) {
    first = &s.addRoot("First");
    first->transform.setLocalPosition({0, 0, -10});
    first->add<Camera>();
    first->setActive(false);
    second = &s.addRoot("Second");
    second->transform.setLocalPosition({0, 0, -10});
    second->add<Camera>();
    box = &s.addRoot("Box");
    box->add<BoxCollider>();
  });
  engine.openScene("S");
  EXPECT_EQ(Camera::main(), second->get<Camera>());
  first->setActive(true);
  EXPECT_EQ(Camera::main(), first->get<Camera>());
  first->get<Camera>()->setEnabled(false);
  EXPECT_EQ(Camera::main(), second->get<Camera>());

  Ray ray = Camera::main()->screenPointToRay(engine.screenSize() * 0.5f, engine.screenSize());
  EXPECT_EQ(raycastColliders(engine, ray), box->get<BoxCollider>());
  box->get<BoxCollider>()->setEnabled(false);
  EXPECT_EQ(raycastColliders(engine, ray), nullptr);
  box->get<BoxCollider>()->setEnabled(true);
  // Moved under a turned and scaled parent, it is hit where it now lies.
  auto& parent = engine.scene().addRoot("Parent");
  parent.transform.setLocalPosition({3, 0, 0});
  parent.transform.setLocalEulerAngles({0, 90, 0});
  parent.transform.setLocalScale({2, 2, 2});
  box->setParent(&parent);
  EXPECT_EQ(raycastColliders(engine, ray), nullptr);
  Vec2 at;
  ASSERT_TRUE(Camera::main()->worldToScreen(box->transform.position(), engine.screenSize(), at));
  Ray toBox = Camera::main()->screenPointToRay(at, engine.screenSize());
  EXPECT_EQ(raycastColliders(engine, toBox), box->get<BoxCollider>());
  // The turned, doubled unit box is the cube of side 2 about (3, 0, 0): the ray meets its face z = -1.
  float expected = (-1.0f - toBox.origin.z) / toBox.direction.z;
  EXPECT_NEAR(box->get<BoxCollider>()->raycast(toBox), expected, 1e-3f);
}
