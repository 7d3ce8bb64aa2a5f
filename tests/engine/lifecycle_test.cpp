/*
 * Pins down the order of component hooks and the moment at which activation, destruction, scene
 * loads and static resets take effect. Tests build scenes in callbacks, step frames by hand and
 * compare the hook names that Recorder components append to a shared list. Opening a scene wakes
 * and enables its active components at once, while start and update wait for a frame. The tests of
 * static state run a second engine in an inner block, because the reset they check happens when
 * that engine is destroyed.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Statics.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {

// Records every hook it receives, with its object's name.
struct Recorder : Component {
  POPIT_COMPONENT(Recorder)
  std::vector<std::string>* out = nullptr;
  std::string tag;
  Recorder(std::vector<std::string>* o, std::string t) : out(o), tag(std::move(t)) {}
  void awake() override { out->push_back(tag + ".awake"); }
  void onEnable() override { out->push_back(tag + ".enable"); }
  void start() override { out->push_back(tag + ".start"); }
  void update() override { out->push_back(tag + ".update"); }
  void onDisable() override { out->push_back(tag + ".disable"); }
  void onDestroy() override { out->push_back(tag + ".destroy"); }
};

struct EngineFixture : ::testing::Test {
  std::vector<std::string> calls;  // outlives the engine, which records destroys into it
  Runtime engine;
  // The builder has run by the time this returns, so pointers it stores in a test's locals are
  // ready to use. It captures those locals by reference.
  void openWith(std::function<void(Scene&)> build) {
    engine.registerScene("Test", std::move(build));
    engine.openScene("Test");
  }
};

}  // namespace

TEST_F(EngineFixture, EveryWakeAndEnableRunsInSceneOrderBeforeAnyStart) {
  openWith([&](Scene& s) {
    auto& a = s.addRoot("A");
    a.add<Recorder>(&calls, "a1");
    a.add<Recorder>(&calls, "a2");
    auto& b = a.addChild("B");
    b.add<Recorder>(&calls, "b");
    s.addRoot("C").add<Recorder>(&calls, "c");
  });
  // Scene order is depth first: A's components as they were added, then its child B, then the next
  // root C. Awake and enable alternate component by component, whereas start and update below are
  // two separate passes over the whole scene.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.awake", "a1.enable", "a2.awake", "a2.enable", "b.awake", "b.enable",
                                             "c.awake", "c.enable"}));
  calls.clear();
  engine.frame(1.0f / 60);
  EXPECT_EQ(calls, (std::vector<std::string>{"a1.start", "a2.start", "b.start", "c.start", "a1.update", "a2.update",
                                             "b.update", "c.update"}));
}

TEST_F(EngineFixture, InactiveObjectWakesOnlyWhenFirstActivated) {
  Object* hidden = nullptr;
  openWith([&](Scene& s) {
    hidden = &s.addRoot("Hidden");
    // Switched off before the component is added, so that adding it to an inactive object calls no
    // hook.
    hidden->setActive(false);
    hidden->add<Recorder>(&calls, "h");
  });
  EXPECT_TRUE(calls.empty());
  engine.frame(0.016f);
  EXPECT_TRUE(calls.empty());
  hidden->setActive(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"h.awake", "h.enable"}));
  hidden->setActive(false);
  hidden->setActive(true);
  EXPECT_EQ(calls.back(), "h.enable");
  // The second activation enables again without waking again: awake runs once in a component's
  // life, enable on every activation.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "h.awake"), 1);
}

TEST_F(EngineFixture, DestroyTakesEffectAfterUpdatesBeforeDrawing) {
  Ref<Object> victim;
  struct Killer : Component {
    POPIT_COMPONENT(Killer)
    Ref<Object> target;
    bool seenAfterDestroy = false;
    void update() override {
      // The reference goes empty once the victim is removed, so a later update would skip this
      // branch.
      if (auto t = target.get()) {
        engine().destroy(t);
        seenAfterDestroy = target.get() != nullptr;  // still there this frame
      }
    }
  };
  Killer* killer = nullptr;
  openWith([&](Scene& s) {
    killer = &s.addRoot("Killer").add<Killer>();
    auto& v = s.addRoot("Victim");
    v.add<Recorder>(&calls, "v");
    victim = v.ref();
  });
  killer->target = victim;
  std::vector<Phase> phases;
  bool goneAtDraw = false;
  engine.onPhase = [&](Phase p) {
    // Sampled from inside the frame, because a check after frame() returns could not tell removal
    // before drawing from removal after it.
    if (p == Phase::Draw) goneAtDraw = !victim;
  };
  engine.frame(0.016f);
  EXPECT_TRUE(killer->seenAfterDestroy);
  EXPECT_TRUE(goneAtDraw);
  EXPECT_FALSE(victim);
  EXPECT_EQ(calls.back(), "v.destroy");
}

TEST_F(EngineFixture, FindsComponentOnObjectOrFirstChild) {
  Object* root = nullptr;
  openWith([&](Scene& s) {
    root = &s.addRoot("Root");
    root->addChild("First").add<Recorder>(&calls, "first");
    root->addChild("Second");
  });
  ASSERT_NE(root->getHereOrFirstChild<Recorder>(), nullptr);
  EXPECT_EQ(root->getHereOrFirstChild<Recorder>()->tag, "first");
  // "Second" has neither a Recorder nor a child, and the search does not move on to its sibling
  // "First".
  EXPECT_EQ(root->find("Second")->getHereOrFirstChild<Recorder>(), nullptr);
}

TEST_F(EngineFixture, KeptRootsSurviveSceneLoadsAndOthersDoNot) {
  engine.registerScene("One", [&](Scene& s) {
    auto& keep = s.addRoot("Keep");
    keep.add<Recorder>(&calls, "keep");
    engine.keepAcrossLoads(keep);
    s.addRoot("Gone").add<Recorder>(&calls, "gone");
  });
  engine.registerScene("Two", [&](Scene& s) { s.addRoot("New").add<Recorder>(&calls, "new"); });
  engine.openScene("One");
  // References rather than raw pointers, since a reference can still be tested after the load has
  // removed its object.
  Ref<Object> keep = engine.find("Keep")->ref();
  Ref<Object> gone = engine.find("Gone")->ref();
  engine.loadScene("Two");
  EXPECT_EQ(engine.scene().name(), "One");  // loads at the end of the frame
  engine.frame(0.016f);
  EXPECT_EQ(engine.scene().name(), "Two");
  EXPECT_TRUE(keep);
  EXPECT_FALSE(gone);
  EXPECT_NE(engine.find("New"), nullptr);
  EXPECT_NE(engine.find("Keep"), nullptr);
}

TEST_F(EngineFixture, TemplateCreatedUnderParentKeepsLocalPlacementAndWakes) {
  Object* area = nullptr;
  openWith([&](Scene& s) {
    area = &s.addRoot("Area");
    area->transform.setLocalPosition({5, 0, 0});
  });
  // Runs after the scene is open, so add() itself wakes and enables the component without a frame.
  // The position is set first and is therefore in place when awake runs.
  auto recipe = [&](Object& parent) -> Object& {
    auto& o = parent.addChild("Toy");
    o.transform.setLocalPosition({1, 2, 3});
    o.add<Recorder>(&calls, "toy");
    return o;
  };
  Object& toy = recipe(*area);
  EXPECT_EQ(toy.transform.localPosition(), Vec3(1, 2, 3));
  // The parent's 5 plus the local 1 gives 6; the parent has no rotation or scale that would change
  // the sum.
  EXPECT_NEAR(toy.transform.position().x, 6.0f, 1e-5f);
  EXPECT_EQ(calls, (std::vector<std::string>{"toy.awake", "toy.enable"}));
}

namespace {
int g_counter = 0;
// The first function reads the value for dumpStatics, the second puts it back when an engine ends.
RegisterStatic g_counterField(
    "Test.counter", [] { return g_counter; }, [] { g_counter = 0; });
}  // namespace

TEST_F(EngineFixture, StaticStateIsResetWhenAnEngineEnds) {
  {
    Runtime e;
    g_counter = 7;
    EXPECT_EQ(dumpStatics().at("Test.counter").asInt(), 7);
  }
  // The inner engine's end is enough for the reset, even though the fixture's own engine is still
  // alive.
  EXPECT_EQ(g_counter, 0);
}

namespace {
// A singleton with a counter that starts above zero, kept the way the game's
// handlers keep theirs.
struct Keeper : Component {
  POPIT_COMPONENT(Keeper)
  static Ref<Keeper> Instance;
  static int32_t kept;
  float weight = 1.5f;
  bool claimed = false;
  // The first Keeper to wake takes the empty Instance and gets true; a later one finds it taken,
  // gets false and leaves it alone.
  void awake() override { claimed = claimSingleton(Instance); }
  void inspect(Inspector& out) const override;
};
Ref<Keeper> Keeper::Instance;
int32_t Keeper::kept = 5;
// The first list may mix members and statics, and inspect reports both. Instance stands in its own
// list: it appears in the static dump but not among a component's inspected fields.
const FieldTable<Keeper> g_keeperFields({{"weight", &Keeper::weight}, {"kept", &Keeper::kept}},
                                        {"Instance", &Keeper::Instance});
void Keeper::inspect(Inspector& out) const { g_keeperFields.inspect(*this, out); }
}  // namespace

TEST_F(EngineFixture, AFieldTableFeedsTheDumpAndPutsItsStaticsBackToTheirStart) {
  {
    Runtime e;
    Keeper *first = nullptr, *second = nullptr;
    e.registerScene("Keepers", [&](Scene& s) {
      first = &s.addRoot("First").add<Keeper>();
      second = &s.addRoot("Second").add<Keeper>();
    });
    e.openScene("Keepers");
    EXPECT_TRUE(first->claimed);
    EXPECT_FALSE(second->claimed);
    Keeper::kept = 9;
    EXPECT_EQ(dumpStatics().at("Keeper.Instance").asString(), "First");
    EXPECT_EQ(dumpStatics().at("Keeper.kept").asInt(), 9);
    Inspector in;
    second->inspect(in);
    EXPECT_EQ(in.fields.keys(), (std::vector<std::string>{"weight", "kept"}));
    // 1.5 is exact in binary, so the float can be compared for equality after widening.
    EXPECT_EQ(in.fields.at("weight").asNumber(), 1.5);
    // Even the Keeper that lost the claim reports 9, because kept is shared by the class.
    EXPECT_EQ(in.fields.at("kept").asInt(), 9);
  }
  // Back to the value it starts with, not to zero; the singleton empty.
  EXPECT_EQ(Keeper::kept, 5);
  EXPECT_FALSE(Keeper::Instance);
}

// The core runs on its own: a bare engine, with no service and frame systems
// that see nothing, wakes, starts, updates, resumes routines, runs delayed
// calls and destroys, and a press over nothing reaches no one.
TEST(BareEngine, RunsTheWholeLifecycleWithNoServiceInstalled) {
  // Declared outside the block because the component still writes here when the engine ends or
  // destroys it.
  std::vector<std::string> calls;
  {
    Engine engine;
    engine.registerScene("Test", [&](Scene& s) { s.addRoot("A").add<Recorder>(&calls, "A"); });
    engine.openScene("Test");
    auto* a = engine.find("A");
    ASSERT_NE(a, nullptr);
    bool called = false;
    // The delay of 0.01 s is shorter than one frame of about 0.0167 s, so the three frames below
    // are ample.
    a->get<Recorder>()->invoke("Later", 0.01, [&] { called = true; });
    engine.pointer().moveTo({10, 10});
    engine.pointer().press();
    for (int i = 0; i < 3; ++i) engine.frame(1.0f / 60);
    EXPECT_TRUE(called);
    engine.destroy(a);
    engine.frame(1.0f / 60);
    EXPECT_EQ(engine.find("A"), nullptr);
  }
  // Three frames give three updates. The fourth comes from the frame after destroy(), since
  // removal waits until that frame's updates are done; only then do disable and destroy follow.
  const std::vector<std::string> want = {"A.awake",  "A.enable", "A.start",   "A.update", "A.update",
                                         "A.update", "A.update", "A.disable", "A.destroy"};
  EXPECT_EQ(calls, want);
}
