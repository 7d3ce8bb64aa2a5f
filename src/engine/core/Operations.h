#pragma once
// Operations by name: what the scene's content binds a button (or any event)
// to. Each is registered once, in the .cpp of the class that has it:
//
//   POPIT_OPERATION(PopsGameHandler, Rotate360);
//
// (which declares an engine::RegisterOperation<PopsGameHandler>),
// and content binds it by name, with a target and at most one argument, the
// way a persistent listener of a button is set up:
//
//   bindOperation(button.onClick, "PopsGameHandler.Rotate360");
//   bindOperation(b.onClick, "PopCreationHandler.MaterialButtonClick", designerRef, 3);
//
// The name a dump shows and the call a binding makes come from one entry,
// so they cannot drift apart.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

template <class... Args>
class Event;

// The one argument an operation may take.
enum class ArgType : unsigned char { None, Int, String, Bool, Object };
const char* argTypeName(ArgType type);  // "none", "int", "string", "bool", "object"

// An argument as a binding carries it.
class OperationArg {
 public:
  OperationArg() = default;
  OperationArg(int v) : type_(ArgType::Int), int_(v) {}
  OperationArg(bool v) : type_(ArgType::Bool), int_(v) {}
  OperationArg(std::string v) : type_(ArgType::String), text_(std::move(v)) {}
  OperationArg(const char* v) : type_(ArgType::String), text_(v ? v : "") {}
  OperationArg(Ref<Object> v) : type_(ArgType::Object), object_(std::move(v)) {}

  ArgType type() const { return type_; }
  int asInt() const { return int_; }
  bool asBool() const { return int_ != 0; }
  const std::string& asString() const { return text_; }
  const Ref<Object>& asObject() const { return object_; }

 private:
  ArgType type_ = ArgType::None;
  int int_ = 0;
  std::string text_;
  Ref<Object> object_;
};

// One registered operation. `call` gets the target already found: the
// component of the operation's class, or the object for an Object operation.
struct Operation {
  std::string name;  // "PopsGameHandler.Rotate360"
  ArgType argument = ArgType::None;
  bool onObject = false;                         // its target is an Object, not a component
  bool (*isTarget)(const Component&) = nullptr;  // whether a component is of its class
  Component* (*instance)() = nullptr;            // the class's singleton, where it has one
  std::function<void(void* target, const OperationArg&)> call;
};

// Every registered operation, by name.
std::vector<const Operation*> operations();
const Operation* findOperation(std::string_view name);
// The table for scripts: name -> {"argument": ..., "instance": ...}.
Value dumpOperations();

namespace detail {
// Adds an operation at start-up; a second one of the same name is refused with a line on stderr.
void addOperation(Operation op);
template <class T>
const char* operationClassName() {
  if constexpr (std::is_same_v<T, Object>) {
    return "Object";
  } else {
    return T::className();
  }
}
}  // namespace detail

// Declare one at namespace scope, in the owning class's .cpp file.
template <class T>
class RegisterOperation {
 public:
  RegisterOperation(const char* member, void (T::*f)()) {
    add(member, ArgType::None, [f](T& t, const OperationArg&) { (t.*f)(); });
  }
  RegisterOperation(const char* member, void (T::*f)(int)) {
    add(member, ArgType::Int, [f](T& t, const OperationArg& a) { (t.*f)(a.asInt()); });
  }
  RegisterOperation(const char* member, void (T::*f)(bool)) {
    add(member, ArgType::Bool, [f](T& t, const OperationArg& a) { (t.*f)(a.asBool()); });
  }
  RegisterOperation(const char* member, void (T::*f)(const std::string&)) {
    add(member, ArgType::String, [f](T& t, const OperationArg& a) { (t.*f)(a.asString()); });
  }
  RegisterOperation(const char* member, void (T::*f)(const Ref<Object>&)) {
    add(member, ArgType::Object, [f](T& t, const OperationArg& a) { (t.*f)(a.asObject()); });
  }

 private:
  template <class F>
  void add(const char* member, ArgType type, F body) {
    Operation op;
    op.name = std::string(detail::operationClassName<T>()) + "." + member;
    op.argument = type;
    op.onObject = std::is_same_v<T, Object>;
    if constexpr (!std::is_same_v<T, Object>) {
      op.isTarget = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
      // The game's singletons are Refs in a static field, spelt either way.
      if constexpr (requires { T::Instance.get(); }) {
        op.instance = []() -> Component* { return T::Instance.get(); };
      } else if constexpr (requires { T::instance.get(); }) {
        op.instance = []() -> Component* { return T::instance.get(); };
      }
      op.call = [body](void* target, const OperationArg& a) {
        body(*static_cast<T*>(static_cast<Component*>(target)), a);
      };
    } else {
      op.call = [body](void* target, const OperationArg& a) { body(*static_cast<Object*>(target), a); };
    }
    detail::addOperation(std::move(op));
  }
};

// Registers Class::member as "Class.member", with the member named once.
// Use at namespace scope in the class's .cpp file.
#define POPIT_OPERATION(Class, member) \
  static const ::engine::RegisterOperation<Class> popitOperation_##Class##_##member(#member, &Class::member)

// What a binding calls its operation on.
struct InstanceTarget {};
inline constexpr InstanceTarget kInstance{};

class OperationTarget {
 public:
  // The class's singleton, looked up at each call (it registers at wake,
  // after the scene's bindings are made).
  OperationTarget() = default;
  OperationTarget(InstanceTarget) {}
  // A given component or object; once it is destroyed the binding does nothing.
  template <class T>
  OperationTarget(const Ref<T>& target) : given_(true) {
    if constexpr (std::is_base_of_v<Object, T>)
      object_ = target;
    else
      component_ = Ref<Component>(target);
  }
  // The component a field of `holder` refers to at the time of each call
  // (the designer's toy under creation, which comes and goes).
  template <class Holder, class T>
  static OperationTarget heldBy(const Ref<Holder>& holder, Ref<T> Holder::*field) {
    OperationTarget t;
    t.given_ = true;
    t.held_ = [holder, field]() -> Component* {
      Holder* h = holder.get();
      return h ? (h->*field).get() : nullptr;
    };
    return t;
  }

 private:
  friend class Binding;
  bool given_ = false;
  Ref<Component> component_;
  Ref<Object> object_;
  std::function<Component*()> held_;
};

// An operation with its target and argument, checked against the entry.
class Binding {
 public:
  // Looks `name` up and checks the target and argument against it. A bad
  // binding gives one log line and nothing (in a debug build it stops the
  // program there). `eventArgument` is the type of the event's own value,
  // passed on when the binding gives no argument of its own.
  static std::optional<Binding> make(const std::string& name, OperationTarget target, OperationArg arg,
                                     ArgType eventArgument);

  const Operation& operation() const { return *op_; }
  // What it was bound with, for inspection: its own argument (none when it
  // passes on the event's value), and the object it acts on when that is
  // fixed (an object, or a given component's object; nullptr for the
  // singleton or a held field).
  const OperationArg& argument() const { return arg_; }
  Object* targetObject() const;
  void invoke() const { run(arg_); }
  template <class A>
  void invoke(const A& eventValue) const {
    if constexpr (std::is_constructible_v<OperationArg, const A&>) {
      if (fromEvent_) {
        run(OperationArg(eventValue));
        return;
      }
    }
    run(arg_);
  }

 private:
  Binding() = default;
  void run(const OperationArg& arg) const;

  const Operation* op_ = nullptr;
  OperationTarget target_;
  OperationArg arg_;
  bool fromEvent_ = false;
};

// The type of an event's own value, which a binding without an argument passes on.
template <class A>
constexpr ArgType argTypeOf() {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, std::string>)
    return ArgType::String;
  else if constexpr (std::is_same_v<D, bool>)
    return ArgType::Bool;
  else if constexpr (std::is_same_v<D, int>)
    return ArgType::Int;
  else if constexpr (std::is_same_v<D, Ref<Object>>)
    return ArgType::Object;
  else
    return ArgType::None;
}
template <class... Args>
constexpr ArgType eventArgType() {
  if constexpr (sizeof...(Args) == 1)
    return (argTypeOf<Args>(), ...);
  else
    return ArgType::None;
}

// Binds a registered operation to an event as a scene binding (one that
// removeAllListeners leaves in place). False, with one log line, when the
// name is not registered or the target or argument does not fit it.
template <class... Args>
bool bindOperation(Event<Args...>& event, const std::string& name, OperationTarget target = {}, OperationArg arg = {}) {
  auto b = Binding::make(name, std::move(target), std::move(arg), eventArgType<Args...>());
  if (!b) return false;
  event.bind(std::move(*b));
  return true;
}

}  // namespace engine
