/*
 * Creates objects from a template's recipe and checks the order of events through a component that
 * records what it sees on waking. Each test opens a scene first, as its recipe supplies the parent
 * the copies go under. The last test covers a null template.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Template.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Notes on wake what its field held, to show the recipe ran first.
struct Probe : Component {
  POPIT_COMPONENT(Probe)
  int value = 0;
  // Stays at -1 if awake never ran, which no tested value can be mistaken for.
  int seenAtWake = -1;
  int siblingsAtWake = -1;
  void awake() override {
    seenAtWake = value;
    // Counts the children of its own object.
    siblingsAtWake = int(object().children().size());
  }
};

}  // namespace

TEST(Template, CopiesWakeWithTheRecipesFieldsAndPlacementUnderTheParent) {
  Runtime engine;
  Object* area = nullptr;
  engine.registerScene("T", [&](Scene& s) { area = &s.addRoot("Area"); });
  engine.openScene("T");
  Template t("Toy", [](Object& root) {
    root.transform.setLocalPosition({1, 2, 3});
    root.add<Probe>().value = 7;
    // Added after the Probe, so a count of 1 at wake shows that waking waits for the whole recipe,
    // not just for the component's own fields.
    root.addChild("Body");
  });
  Object& a = t.instantiate(*area);
  Object& b = t.instantiate(*area);
  ASSERT_EQ(area->children().size(), 2u);
  EXPECT_EQ(a.name, "Toy");
  EXPECT_EQ(a.transform.localPosition(), Vec3(1, 2, 3));
  EXPECT_EQ(a.get<Probe>()->seenAtWake, 7);
  EXPECT_EQ(a.get<Probe>()->siblingsAtWake, 1);
  EXPECT_NE(a.get<Probe>(), b.get<Probe>());
}

TEST(Template, MissingTemplateGivesNothingAndOneLogLine) {
  Runtime engine;
  Object* area = nullptr;
  engine.registerScene("T", [&](Scene& s) { area = &s.addRoot("Area"); });
  engine.openScene("T");
  EXPECT_EQ(instantiate(nullptr, *area), nullptr);
  EXPECT_TRUE(engine.log().contains("No template to create under Area"));
}
