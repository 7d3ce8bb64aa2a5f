/*
 * Collects named values into one object for output. A component hands each field to field(), where
 * overload resolution picks the toJson for its type and the result is stored under the given name.
 * References turn into the path of an object and shared pointers into the name of what they hold,
 * with null for empty ones.
 */
#pragma once
// Field listing for `dump`: each component names its public fields and the
// inspector turns them into values.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Value.h"

namespace engine {

class Inspector {
 public:
  Value fields = Value::object();

  template <class T>
  void field(const char* name, const T& value) {
    fields.set(name, toJson(value));
  }

  static Value toJson(bool v) { return v; }
  static Value toJson(int v) { return v; }
  static Value toJson(long long v) { return v; }
  // Floats print as the shortest text that reads back as the same float.
  static Value toJson(float v) { return shortest(v); }
  static Value toJson(double v) { return v; }
  static Value toJson(const std::string& v) { return v; }
  static Value toJson(const char* v) { return v; }
  static Value toJson(Vec2 v) { return list({shortest(v.x), shortest(v.y)}); }
  static Value toJson(Vec3 v) { return list({shortest(v.x), shortest(v.y), shortest(v.z)}); }
  static Value toJson(Vec4 v) { return list({shortest(v.x), shortest(v.y), shortest(v.z), shortest(v.w)}); }
  // Widening the float 0.1 straight to double would give 0.10000000149011612; going through its
  // shortest text gives 0.1.
  static double shortest(float v);
  static Value toJson(const Object* o) { return o ? Value(o->path()) : Value(); }
  template <class T>
  static Value toJson(const Ref<T>& r) {
    T* p = r.get();
    if (!p) return nullptr;
    // An Object gives its own path; a target of another type must offer object(), whose path is
    // used.
    if constexpr (std::is_base_of_v<Object, T>) {
      return p->path();
    } else {
      return p->object().path();
    }
  }
  template <class T>
  static Value toJson(const std::shared_ptr<T>& r) {
    if (!r) return nullptr;
    return r->name;
  }
  template <class T>
  static Value toJson(const std::vector<T>& v) {
    Value a = Value::array();
    // Each element goes through overload choice again, so a list of references becomes a list of
    // paths.
    for (const auto& e : v) a.push(toJson(e));
    return a;
  }

 private:
  static Value list(std::initializer_list<double> numbers) {
    Value a = Value::array();
    for (double n : numbers) a.push(n);
    return a;
  }
};

}  // namespace engine
