/*
 * Keeps a name-sorted table of operations and turns a name, a target and an argument into a
 * Binding that can be called later. RegisterOperation objects fill the table through
 * detail::addOperation; Binding::make looks an entry up and turns down what does not fit it, so
 * that run can cast and call with few checks. A Binding holds a plain pointer to its entry, which
 * stays valid because entries sit on the heap and are not removed while the program runs.
 */
#include "engine/core/Operations.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Built on first use, so registrations made during static initialisation of other .cpp files find
// it ready in whatever order they run. std::less<> lets find take a string_view without building a
// string.
std::map<std::string, std::unique_ptr<Operation>, std::less<>>& registry() {
  static std::map<std::string, std::unique_ptr<Operation>, std::less<>> table;
  return table;
}

// A bad binding is a mistake in the scene's content: say so once, and in a
// debug build stop right there, so that no test walks past it.
std::nullopt_t refuse(const std::string& name, const std::string& why) {
  std::string line = "cannot bind \"" + name + "\": " + why;
  debugLog(line);
#ifndef NDEBUG
  std::fprintf(stderr, "%s\n", line.c_str());
  std::abort();
#endif
  return std::nullopt;
}

const char* withArticle(ArgType type) {
  switch (type) {
    case ArgType::None:
      return "no argument";
    case ArgType::Int:
      return "an int";
    case ArgType::String:
      return "a string";
    case ArgType::Bool:
      return "a bool";
    case ArgType::Object:
      return "an object";
  }
  return "no argument";
}

}  // namespace

const char* argTypeName(ArgType type) {
  switch (type) {
    case ArgType::None:
      return "none";
    case ArgType::Int:
      return "int";
    case ArgType::String:
      return "string";
    case ArgType::Bool:
      return "bool";
    case ArgType::Object:
      return "object";
  }
  return "none";
}

void detail::addOperation(Operation op) {
  auto& table = registry();
  if (table.count(op.name)) {
    std::fprintf(stderr, "operation \"%s\" is registered twice; the first stays\n", op.name.c_str());
    return;
  }
  // The key is copied out first, since op is moved from while the arguments of emplace are
  // evaluated.
  std::string name = op.name;
  table.emplace(std::move(name), std::make_unique<Operation>(std::move(op)));
}

std::vector<const Operation*> operations() {
  std::vector<const Operation*> out;
  for (auto& [name, op] : registry()) out.push_back(op.get());
  return out;
}

const Operation* findOperation(std::string_view name) {
  auto& table = registry();
  auto it = table.find(name);
  return it == table.end() ? nullptr : it->second.get();
}

Value dumpOperations() {
  Value out = Value::object();
  for (auto* op : operations()) {
    Value entry = Value::object();
    entry.set("argument", argTypeName(op->argument));
    entry.set("instance", op->instance != nullptr);
    out.set(op->name, std::move(entry));
  }
  return out;
}

std::optional<Binding> Binding::make(const std::string& name, OperationTarget target, OperationArg arg,
                                     ArgType eventArgument) {
  const Operation* op = findOperation(name);
  if (!op) return refuse(name, "no such operation is registered");

  if (!target.given_) {
    if (!op->instance) return refuse(name, "it needs a target: its class has no Instance");
  } else if (op->onObject) {
    if (!target.object_) return refuse(name, "its target must be an object");
  } else if (!target.held_) {
    if (target.object_) return refuse(name, "its target must be a component, not an object");
    Component* c = target.component_.get();
    if (!c) return refuse(name, "its target is gone");
    if (!op->isTarget(*c)) return refuse(name, std::string("the target is a ") + c->typeName());
  }

  Binding b;
  // An Int operation bound without an argument to an int event sets fromEvent_, so invoke(7)
  // passes 7; on a bool event it is refused.
  if (arg.type() == ArgType::None && op->argument != ArgType::None) {
    // No argument of its own: it takes the event's value, as a dynamic listener does.
    if (eventArgument != op->argument)
      return refuse(name, std::string("it takes ") + withArticle(op->argument) + " and none is given");
    b.fromEvent_ = true;
  } else if (arg.type() != op->argument) {
    return refuse(name, std::string("it takes ") + withArticle(op->argument) + ", not " + withArticle(arg.type()));
  }
  b.op_ = op;
  b.target_ = std::move(target);
  b.arg_ = std::move(arg);
  return b;
}

Object* Binding::targetObject() const {
  if (!target_.given_ || target_.held_) return nullptr;
  if (op_->onObject) return target_.object_.get();
  Component* c = target_.component_.get();
  return c ? &c->object() : nullptr;
}

// Finds the target anew at each call and does nothing when there is none, as with a destroyed
// component or an empty field. The void* must come from exactly an Object* or a Component*,
// because call casts it back to that type before going down to the class.
void Binding::run(const OperationArg& arg) const {
  void* target = nullptr;
  if (!target_.given_) {
    target = op_->instance();
  } else if (op_->onObject) {
    target = target_.object_.get();
  } else if (target_.held_) {
    Component* c = target_.held_();
    if (c && op_->isTarget(*c)) target = c;
  } else {
    // Checked when bound; a Ref never changes what it points at.
    target = target_.component_.get();
  }
  if (target) op_->call(target, arg);
}

}  // namespace engine
