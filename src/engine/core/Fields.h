#pragma once
// A component class's public fields, listed once. `dump` prints them in the
// table's order; the static counters and the singleton among them are also
// put back to how a run starts when an engine ends, and printed by `statics`
// as "Class.field".
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/Inspect.h"
#include "engine/core/Ref.h"
#include "engine/core/Statics.h"
#include "engine/core/Value.h"

namespace engine {

template <class C>
class FieldTable {
 public:
  struct Field {
    // A member of the class (or of a base class).
    template <class T, class B>
    Field(const char* n, T B::*member) : name(n), read([member](const C& c) { return Inspector::toJson(c.*member); }) {}
    // A value worked out from the instance.
    Field(const char* n, std::function<Value(const C&)> compute) : name(n), read(std::move(compute)) {}
    // A static counter of the class: the same for every instance, and put
    // back to the value it started with.
    Field(const char* n, int32_t* counter)
        : name(n), read([counter](const C&) { return Value(*counter); }), counter(counter) {}

    const char* name;
    std::function<Value(const C&)> read;
    int32_t* counter = nullptr;
  };

  // The static handle to the instance that serves everyone.
  struct Singleton {
    const char* name = nullptr;  // "Instance"
    Ref<C>* ref = nullptr;
  };

  FieldTable(std::initializer_list<Field> fields, Singleton singleton = {}) : fields_(fields) {
    // Statics belong to classes scripts know by name; a base class such as
    // Graphic has none.
    if constexpr (requires { C::className(); }) registerStatics(std::string(C::className()) + ".", singleton);
  }

  void inspect(const C& c, Inspector& out) const {
    for (const Field& f : fields_) out.fields.set(f.name, f.read(c));
  }

 private:
  void registerStatics(const std::string& prefix, Singleton singleton) const {
    if (Ref<C>* ref = singleton.ref)
      RegisterStatic(
          prefix + singleton.name, [ref] { return Inspector::toJson(*ref); }, [ref] { ref->reset(); });
    for (const Field& f : fields_) {
      if (int32_t* counter = f.counter) {
        int32_t start = *counter;
        RegisterStatic(
            prefix + f.name, [counter] { return Value(*counter); }, [counter, start] { *counter = start; });
      }
    }
  }

  std::vector<Field> fields_;
};

}  // namespace engine
