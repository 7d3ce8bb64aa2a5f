/*
 * Converts values through one overloaded toJson, chosen at compile time by type, and field stores
 * each result under its name, a repeated name replacing the earlier value. Object references
 * become paths and shared resources become names, so a dump never descends into what they point
 * to.
 */
#pragma once
// Field listing for `dump`: each component names its public fields and the
// inspector turns them into JSON.
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/Math.h"
#include "platform/Object.h"
#include "platform/Ref.h"

namespace engine {

class Inspector {
 public:
  nlohmann::json fields = nlohmann::json::object();

  template <class T>
  void field(const char* name, const T& value) {
    fields[name] = toJson(value);
  }

  static nlohmann::json toJson(bool v) { return v; }
  static nlohmann::json toJson(int v) { return v; }
  static nlohmann::json toJson(long long v) { return v; }
  // Floats print as the shortest text that reads back as the same float.
  static nlohmann::json toJson(float v) { return shortest(v); }
  static nlohmann::json toJson(double v) { return v; }
  static nlohmann::json toJson(const std::string& v) { return v; }
  static nlohmann::json toJson(const char* v) { return std::string(v ? v : ""); }
  static nlohmann::json toJson(Vec2 v) { return {shortest(v.x), shortest(v.y)}; }
  static nlohmann::json toJson(Vec3 v) { return {shortest(v.x), shortest(v.y), shortest(v.z)}; }
  static nlohmann::json toJson(Vec4 v) { return {shortest(v.x), shortest(v.y), shortest(v.z), shortest(v.w)}; }
  // Goes through text because widening a float directly exposes its rounding: 0.1f would print as
  // 0.10000000149011612, while its shortest text "0.1" parses to the double that prints as 0.1.
  static double shortest(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
  }
  static nlohmann::json toJson(const Object* o) { return o ? nlohmann::json(o->path()) : nlohmann::json(); }
  template <class T>
  static nlohmann::json toJson(const Ref<T>& r) {
    T* p = r.get();
    if (!p) return nullptr;
    // An Object has a path of its own; any other referenced type is shown by the path of the
    // object it sits on.
    if constexpr (std::is_base_of_v<Object, T>) {
      return p->path();
    } else {
      return p->object().path();
    }
  }
  template <class T>
  static nlohmann::json toJson(const std::shared_ptr<T>& r) {
    if (!r) return nullptr;
    return r->name;
  }
  template <class T>
  static nlohmann::json toJson(const std::vector<T>& v) {
    nlohmann::json a = nlohmann::json::array();
    // Elements may themselves be references, and an empty one adds null, so positions in the array
    // match those in the vector.
    for (const auto& e : v) a.push_back(toJson(e));
    return a;
  }
};

}  // namespace engine
