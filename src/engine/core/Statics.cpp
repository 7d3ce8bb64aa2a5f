/*
 * Collects a name, a reader and a resetter per static field in one list, built on first use so
 * that registrations can run in any order; resets and dumps follow registration order.
 */
#include "engine/core/Statics.h"

namespace engine {

namespace {
std::vector<StaticField>& registry() {
  static std::vector<StaticField> fields;
  return fields;
}
}  // namespace

RegisterStatic::RegisterStatic(std::string name, std::function<Value()> read, std::function<void()> reset) {
  registry().push_back({std::move(name), std::move(read), std::move(reset)});
}

const std::vector<StaticField>& staticFields() { return registry(); }

void resetAllStatics() {
  for (auto& f : registry()) f.reset();
}

Value dumpStatics() {
  Value out = Value::object();
  for (auto& f : registry()) out.set(f.name, f.read());
  return out;
}

}  // namespace engine
