/*
 * Acts out Android's Intent class and current activity in memory, so that sharing code runs where
 * there is no Android runtime. A caller gets the class from findClass, fills an intent through
 * call, may wrap it with createChooser, and hands it to the activity's startActivity, which stores
 * a copy before it tells the listener. The class, intent and activity objects hold the same Shared
 * block, through which they add to the call record and reach the bridge. The bridge's destructor
 * clears the pointer in that block, so an object kept longer can still be called but records
 * nothing.
 */
#include "engine/device/IntentBridge.h"

#include "engine/core/Log.h"

namespace engine {

// The link back to the bridge. `owner` is a plain pointer that is null once the bridge is gone, so
// test it before each use.
struct IntentBridge::Shared {
  IntentBridge* owner;
  void record(const std::string& line) {
    if (owner) owner->calls.push_back(line);
  }
};

namespace {

// The separator goes before each argument except the first: "a" and "b" give "a, b", and no
// arguments give an empty string.
std::string joinArgs(const std::vector<BridgeValue>& args) {
  std::string s;
  for (size_t i = 0; i < args.size(); ++i) s += (i ? ", " : "") + IntentBridge::describe(args[i]);
  return s;
}

// A value that isn't a string becomes an empty string, so setType with an int clears the type
// instead of failing.
std::string text(const BridgeValue& v) {
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return {};
}

class IntentObject : public BridgeObject {
 public:
  IntentObject(std::shared_ptr<IntentBridge::Shared> s, std::shared_ptr<Intent> i)
      : shared(std::move(s)), intent(std::move(i)) {}
  std::string className() const override { return IntentBridge::kIntentClass; }
  BridgeValue call(const std::string& method, const std::vector<BridgeValue>& args) override {
    // Recorded before the name is matched, so calls that nothing here handles show up in the
    // record too.
    shared->record("Intent." + method + "(" + joinArgs(args) + ")");
    // The argument count is part of the match: setAction with two arguments changes nothing and
    // ends in the log line below.
    if (method == "setAction" && args.size() == 1)
      intent->action = text(args[0]);
    else if (method == "setType" && args.size() == 1)
      intent->type = text(args[0]);
    else if (method == "putExtra" && args.size() == 2)
      intent->extras[text(args[0])] = text(args[1]);
    else
      debugLog("Android bridge: Intent has no method " + method + " taking " + std::to_string(args.size()) +
               " arguments");
    // Setters return the intent itself so calls can be chained, and an unknown method does the
    // same. The cast picks the variant's object alternative.
    return std::static_pointer_cast<BridgeObject>(self.lock());
  }
  std::shared_ptr<IntentBridge::Shared> shared;
  std::shared_ptr<Intent> intent;
  // Weak, because a shared pointer to itself would keep the object alive for ever.
  std::weak_ptr<IntentObject> self;
};

// Intent objects must be made here: without `self` set, call() would return a null object.
std::shared_ptr<IntentObject> makeIntent(std::shared_ptr<IntentBridge::Shared> s, std::shared_ptr<Intent> i) {
  auto o = std::make_shared<IntentObject>(std::move(s), std::move(i));
  o->self = o;
  return o;
}

class IntentClass : public BridgeClass {
 public:
  explicit IntentClass(std::shared_ptr<IntentBridge::Shared> s) : shared(std::move(s)) {}
  std::shared_ptr<BridgeObject> newObject() override {
    shared->record("Intent.new()");
    return makeIntent(shared, std::make_shared<Intent>());
  }
  BridgeValue getStatic(const std::string& field) override {
    shared->record("Intent." + field);
    // Wrapped in std::string so that the returned variant holds its string alternative.
    if (field == "ACTION_SEND") return std::string(IntentBridge::kActionSend);
    if (field == "EXTRA_SUBJECT") return std::string(IntentBridge::kExtraSubject);
    if (field == "EXTRA_TEXT") return std::string(IntentBridge::kExtraText);
    debugLog("Android bridge: Intent has no static field " + field);
    return {};
  }
  BridgeValue callStatic(const std::string& method, const std::vector<BridgeValue>& args) override {
    shared->record("Intent." + method + "(" + joinArgs(args) + ")");
    if (method == "createChooser" && args.size() == 2) {
      // The chooser gets a copy of the offered intent, so later changes to the original don't
      // reach it. If the first argument is no intent, the chooser is still returned, with a null
      // target.
      auto chooser = std::make_shared<Intent>();
      chooser->action = IntentBridge::kActionChooser;
      chooser->chooserTitle = text(args[1]);
      if (auto o = std::get_if<std::shared_ptr<BridgeObject>>(&args[0]))
        if (auto io = std::dynamic_pointer_cast<IntentObject>(*o))
          chooser->target = std::make_shared<Intent>(*io->intent);
      return std::static_pointer_cast<BridgeObject>(makeIntent(shared, chooser));
    }
    debugLog("Android bridge: Intent has no static method " + method);
    return {};
  }
  std::shared_ptr<IntentBridge::Shared> shared;
};

class Activity : public BridgeObject {
 public:
  explicit Activity(std::shared_ptr<IntentBridge::Shared> s) : shared(std::move(s)) {}
  std::string className() const override { return "android.app.Activity"; }
  BridgeValue call(const std::string& method, const std::vector<BridgeValue>& args) override {
    shared->record("Activity." + method + "(" + joinArgs(args) + ")");
    if (method == "startActivity" && args.size() == 1) {
      if (auto o = std::get_if<std::shared_ptr<BridgeObject>>(&args[0]))
        if (auto io = std::dynamic_pointer_cast<IntentObject>(*o); io && shared->owner) {
          IntentBridge& b = *shared->owner;
          // Stored before the listener runs, so the listener already finds this intent at the end
          // of `started`.
          b.started.push_back(*io->intent);
          if (b.onStartActivity)
            b.onStartActivity(*io->intent);
          else
            debugLog("Sharing: no share sheet on this device, so the intent goes nowhere");
          return {};
        }
      debugLog("Android bridge: startActivity needs an intent");
      return {};
    }
    debugLog("Android bridge: the activity has no method " + method);
    return {};
  }
  std::shared_ptr<IntentBridge::Shared> shared;
};

}  // namespace

IntentBridge::IntentBridge() : shared_(std::make_shared<Shared>(Shared{this})) {}
// Objects still held by callers share this block and would otherwise point at a destroyed bridge.
IntentBridge::~IntentBridge() { shared_->owner = nullptr; }

std::shared_ptr<BridgeClass> IntentBridge::findClass(const std::string& name) {
  calls.push_back("findClass(" + name + ")");
  // A new class object for each lookup is enough, as its one field is the shared block.
  if (name == kIntentClass) return std::make_shared<IntentClass>(shared_);
  debugLog("Android bridge: no class " + name);
  return nullptr;
}

std::shared_ptr<BridgeObject> IntentBridge::currentActivity() {
  calls.push_back("currentActivity");
  return std::make_shared<Activity>(shared_);
}

// Strings appear without quotes and objects as their class name, e.g. "<android.content.Intent>".
// An empty value and a null object both read "null". The last std::get can't throw, since the
// other four alternatives are ruled out by then.
std::string IntentBridge::describe(const BridgeValue& v) {
  if (std::holds_alternative<std::monostate>(v)) return "null";
  if (auto b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto i = std::get_if<int>(&v)) return std::to_string(*i);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  auto o = std::get<std::shared_ptr<BridgeObject>>(v);
  return o ? "<" + o->className() + ">" : "null";
}

}  // namespace engine
