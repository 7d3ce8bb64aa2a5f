// Operations by name: registered beside their class, bound by content with a
// target and an argument, shown in dumps under the name they were registered by.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"

using namespace engine;

namespace {

// Records each call with its argument.
class Lamp : public Component {
 public:
  // The entry names the tests look up start with this class's name, as in "Lamp.Toggle", and a
  // refused target is reported by it too: "the target is a Lamp".
  POPIT_COMPONENT(Lamp)
  static Ref<Lamp> Instance;
  // Every recorder writes its own member name, not the name it was registered under, so the list
  // shows which function really ran and in what order.
  void Toggle() { calls.push_back("Toggle"); }
  void SetLevel(int v) { calls.push_back("SetLevel " + std::to_string(v)); }
  void SetOn(bool on) { calls.push_back(std::string("SetOn ") + (on ? "true" : "false")); }
  void SetLabel(const std::string& s) { calls.push_back("SetLabel " + s); }
  // An empty reference is recorded as "nothing", since there is no object whose name could be
  // read.
  void Follow(const Ref<Object>& o) { calls.push_back("Follow " + (o ? o->name : std::string("nothing"))); }
  // Registered below under the name "Toggle" as well. If that second entry won, the list would
  // read "Other" instead of "Toggle".
  void Other() { calls.push_back("Other"); }
  std::vector<std::string> calls;
};
// Static, so it outlives the engine of a single test. It starts empty, and a test that wants a
// singleton has to set it.
Ref<Lamp> Lamp::Instance;

// No singleton: it can only be bound with a target.
class Switch : public Component {
 public:
  POPIT_COMPONENT(Switch)
  void Flip() { ++flips; }
  int flips = 0;
  // Empty until a test sets it. The binding made with heldBy reads this field at the time of the
  // call.
  Ref<Lamp> current;  // the lamp it works at the moment
};

// These objects register at static initialisation, before any test runs. The string is the part
// after the dot, and the argument type follows from the member's signature: SetLevel(int) is
// listed as ArgType::Int.
RegisterOperation<Lamp> toggleOp("Toggle", &Lamp::Toggle);
RegisterOperation<Lamp> levelOp("SetLevel", &Lamp::SetLevel);
RegisterOperation<Lamp> onOp("SetOn", &Lamp::SetOn);
RegisterOperation<Lamp> labelOp("SetLabel", &Lamp::SetLabel);
RegisterOperation<Lamp> followOp("Follow", &Lamp::Follow);
// A second entry under a name already taken: the first stays.
RegisterOperation<Lamp> toggleAgainOp("Toggle", &Lamp::Other);
// Switch declares no static Instance, so this entry reports a null instance and cannot be bound
// without a target.
RegisterOperation<Switch> flipOp("Flip", &Switch::Flip);

// The pointers belong to the scene's objects and are filled when the scene is built. They are
// plain pointers, so a test that destroys an object must not use its pointer afterwards.
struct OperationsFixture : ::testing::Test {
  Runtime engine;
  Lamp* lamp = nullptr;
  Lamp* spare = nullptr;
  Switch* sw = nullptr;
  Object* panel = nullptr;
  void SetUp() override {
    engine.registerScene("Ops", [&](Scene& s) {
      auto& room = s.addRoot("Room");
      lamp = &room.add<Lamp>();
      sw = &room.add<Switch>();
      // The second lamp sits on an object of its own, so it can be destroyed without taking the
      // first lamp or the switch along.
      spare = &s.addRoot("Spare").add<Lamp>();
      panel = &s.addRoot("Panel");
    });
    engine.openScene("Ops");
    // Tests compare the log with nothing or with exactly one line, so whatever opening the scene
    // wrote must not count.
    engine.log().clear();
  }
  // Without this the static reference would carry over into the next test, where some cases depend
  // on the singleton being empty at first.
  void TearDown() override { Lamp::Instance.reset(); }
};

}  // namespace

TEST_F(OperationsFixture, EntriesAreNamedByClassAndMemberAndKnowTheirArgumentAndSingleton) {
  struct Case {
    const char* name;
    ArgType argument;
    bool instance;
  } cases[] = {
      {"Lamp.Toggle", ArgType::None, true},       {"Lamp.SetLevel", ArgType::Int, true},
      {"Lamp.SetOn", ArgType::Bool, true},        {"Lamp.SetLabel", ArgType::String, true},
      {"Lamp.Follow", ArgType::Object, true},     {"Switch.Flip", ArgType::None, false},
      {"Object.setActive", ArgType::Bool, false},
  };
  // The same facts are checked twice, on the entry itself and in the dump, so the two cannot drift
  // apart.
  Value table = dumpOperations();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Operation* op = findOperation(c.name);
    // Has to be an ASSERT: the lines below read through the pointer.
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->name, c.name);
    EXPECT_EQ(op->argument, c.argument);
    EXPECT_EQ(op->instance != nullptr, c.instance);
    EXPECT_EQ(table.at(c.name).at("argument").asString(), argTypeName(c.argument));
    EXPECT_EQ(table.at(c.name).at("instance").asBool(), c.instance);
  }
  // An entry is found by its registered string, not by the member it calls, so the function Other
  // has no name of its own. A class name alone finds nothing either.
  EXPECT_EQ(findOperation("Lamp.Other"), nullptr);
  EXPECT_EQ(findOperation("Lamp"), nullptr);
}

TEST_F(OperationsFixture, TheFirstOfTwoEntriesOfOneNameStays) {
  Lamp::Instance = refOf(lamp);
  Event<> ev;
  ASSERT_TRUE(bindOperation(ev, "Lamp.Toggle"));
  ev.invoke();
  // One call is expected, not two: the refused second entry is neither called in place of the
  // first nor added to it.
  EXPECT_EQ(lamp->calls, std::vector<std::string>{"Toggle"});
}

// Every way a target and an argument are given, and what each call reaches.
TEST_F(OperationsFixture, BindingsCallTheirTargetWithTheirArgument) {
  Event<> ev;
  ASSERT_TRUE(bindOperation(ev, "Lamp.SetLevel", refOf(spare), 3));
  // The singleton is still empty here, yet the binding is accepted. Compare an explicit empty
  // target, which is refused.
  ASSERT_TRUE(bindOperation(ev, "Lamp.SetOn", kInstance, false));
  ASSERT_TRUE(bindOperation(ev, "Lamp.SetLabel", refOf(spare), "night"));
  ASSERT_TRUE(bindOperation(ev, "Lamp.Follow", kInstance, panel->ref()));
  ASSERT_TRUE(bindOperation(ev, "Switch.Flip", refOf(sw)));
  ASSERT_TRUE(bindOperation(ev, "Object.setActive", panel->ref(), false));
  EXPECT_EQ(ev.names(), (std::vector<std::string>{"Lamp.SetLevel", "Lamp.SetOn", "Lamp.SetLabel", "Lamp.Follow",
                                                  "Switch.Flip", "Object.setActive"}));

  // The singleton is looked up at each call: bound before it registered.
  ev.invoke();
  // The two bindings to the singleton are skipped without stopping the ones after them: the spare
  // lamp, the switch and the panel are still reached.
  EXPECT_TRUE(lamp->calls.empty());
  EXPECT_EQ(spare->calls, (std::vector<std::string>{"SetLevel 3", "SetLabel night"}));
  EXPECT_EQ(sw->flips, 1);
  EXPECT_FALSE(panel->activeSelf());

  Lamp::Instance = refOf(lamp);
  ev.invoke();
  // Just one round of calls, from the second invoke; the first is not made up for once the
  // singleton appears. "Follow Panel" also shows that an object argument still arrives after the
  // panel was switched off.
  EXPECT_EQ(lamp->calls, (std::vector<std::string>{"SetOn false", "Follow Panel"}));
  EXPECT_EQ(sw->flips, 2);
}

TEST_F(OperationsFixture, ABindingWithoutAnArgumentTakesTheEventsValue) {
  Lamp::Instance = refOf(lamp);
  Event<const std::string&> changed;
  // Three ways to meet the event's string: with no argument of its own the binding passes "typed"
  // on, a fixed argument takes precedence over it, and an operation that takes none ignores it.
  ASSERT_TRUE(bindOperation(changed, "Lamp.SetLabel"));
  ASSERT_TRUE(bindOperation(changed, "Lamp.SetLabel", kInstance, "fixed"));
  ASSERT_TRUE(bindOperation(changed, "Lamp.Toggle"));
  changed.invoke("typed");
  EXPECT_EQ(lamp->calls, (std::vector<std::string>{"SetLabel typed", "SetLabel fixed", "Toggle"}));
}

// The target a field holds at the time of the call, which comes and goes.
TEST_F(OperationsFixture, AHeldTargetIsReadAtEachCall) {
  Event<> ev;
  // The switch's field is empty at this point, which does not count as a missing target: what is
  // bound is the switch and the field to read.
  ASSERT_TRUE(bindOperation(ev, "Lamp.Toggle", OperationTarget::heldBy(refOf(sw), &Switch::current)));
  ev.invoke();
  sw->current = refOf(spare);
  ev.invoke();
  sw->current = refOf(lamp);
  ev.invoke();
  // Three invokes leave two calls, one per lamp: the first found the field empty and did nothing.
  EXPECT_EQ(spare->calls, std::vector<std::string>{"Toggle"});
  EXPECT_EQ(lamp->calls, std::vector<std::string>{"Toggle"});
}

TEST_F(OperationsFixture, ADestroyedTargetEndsItsBindingQuietly) {
  Event<> ev;
  ASSERT_TRUE(bindOperation(ev, "Lamp.Toggle", refOf(spare)));
  ASSERT_TRUE(bindOperation(ev, "Object.setActive", panel->ref(), true));
  // The references inside the bindings are all that is left of both targets after this. The frame
  // then runs before the event is invoked.
  engine.destroy(&spare->object());
  engine.destroy(panel);
  engine.frame(1.0f / 60);
  ev.invoke();
  // Dead bindings are skipped, not removed, so both still count, and skipping them writes nothing
  // to the log.
  EXPECT_EQ(ev.size(), 2u);
  EXPECT_TRUE(engine.log().lines().empty());
}

// A bad binding is one log line and no listener; a debug build stops there.
TEST_F(OperationsFixture, BadBindingsAreRefusedWithOneLine) {
  // Each case carries its own bind call because the argument lists differ in type and number. The
  // line is the complete message expected.
  struct Case {
    const char* what;
    std::function<bool(Event<>&)> bind;
    const char* line;
  } cases[] = {
      {"unknown name", [](Event<>& ev) { return bindOperation(ev, "Lamp.Explode"); },
       "cannot bind \"Lamp.Explode\": no such operation is registered"},
      {"no class part", [](Event<>& ev) { return bindOperation(ev, "Toggle"); },
       "cannot bind \"Toggle\": no such operation is registered"},
      {"no target and no Instance", [](Event<>& ev) { return bindOperation(ev, "Switch.Flip"); },
       "cannot bind \"Switch.Flip\": it needs a target: its class has no Instance"},
      {"target of another class", [this](Event<>& ev) { return bindOperation(ev, "Switch.Flip", refOf(lamp)); },
       "cannot bind \"Switch.Flip\": the target is a Lamp"},
      {"an object where a component is wanted",
       [this](Event<>& ev) { return bindOperation(ev, "Switch.Flip", panel->ref()); },
       "cannot bind \"Switch.Flip\": its target must be a component, not an object"},
      {"a component where an object is wanted",
       [this](Event<>& ev) { return bindOperation(ev, "Object.setActive", refOf(lamp), true); },
       "cannot bind \"Object.setActive\": its target must be an object"},
      {"an empty target", [](Event<>& ev) { return bindOperation(ev, "Lamp.Toggle", Ref<Lamp>()); },
       "cannot bind \"Lamp.Toggle\": its target is gone"},
      {"missing argument", [](Event<>& ev) { return bindOperation(ev, "Lamp.SetLevel"); },
       "cannot bind \"Lamp.SetLevel\": it takes an int and none is given"},
      {"wrong argument", [](Event<>& ev) { return bindOperation(ev, "Lamp.SetLevel", kInstance, true); },
       "cannot bind \"Lamp.SetLevel\": it takes an int, not a bool"},
      {"argument to none", [](Event<>& ev) { return bindOperation(ev, "Lamp.Toggle", kInstance, "x"); },
       "cannot bind \"Lamp.Toggle\": it takes no argument, not a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new event for each case, so that a size of 0 speaks for this case alone.
    Event<> ev;
#ifdef NDEBUG
    EXPECT_FALSE(c.bind(ev));
    EXPECT_EQ(ev.size(), 0u);
    // Comparing the whole list checks that there is one line and no more. Taking the new lines
    // also leaves none behind for the next case.
    EXPECT_EQ(engine.log().takeNew(), std::vector<std::string>{c.line});
#else
    // The call runs in a child process, which must die with this text on its error stream, so the
    // parent's event and log stay as they were. The text is matched as a regular expression.
    EXPECT_DEATH(c.bind(ev), c.line);
#endif
  }
}

// What a button's dump lists is the entry's own name, beside code listeners.
TEST_F(OperationsFixture, ListenersNameTheEntryTheyCall) {
  auto& b = panel->add<Button>();
  ASSERT_TRUE(bindOperation(b.onClick, "Lamp.SetLevel", refOf(spare), 7));
  b.onClick.addListener("Code.Extra", [] {});
  ASSERT_EQ(b.onClick.listeners().size(), 2u);
  const auto& bound = b.onClick.listeners()[0];
  // Content bindings carry a binding record, code listeners do not; that is how the two kinds are
  // told apart in one list.
  ASSERT_TRUE(bound.binding);
  // Addresses are compared: the listener refers to the registered entry itself, not to a copy with
  // the same name.
  EXPECT_EQ(&bound.binding->operation(), findOperation("Lamp.SetLevel"));
  EXPECT_FALSE(b.onClick.listeners()[1].binding);
  EXPECT_EQ(b.onClick.names(), (std::vector<std::string>{"Lamp.SetLevel", "Code.Extra"}));
  // Takes away the code listener but leaves the one bound by content.
  b.onClick.removeAllListeners();
  EXPECT_EQ(b.onClick.names(), std::vector<std::string>{"Lamp.SetLevel"});
}
