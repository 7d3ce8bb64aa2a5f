#pragma once
// A JSON-shaped value for `dump` and `statics`: what a component lists of
// itself. Kept small, so that every component header can afford it; the
// script runner turns it into text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Value {
 public:
  enum class Kind : unsigned char { Null, Bool, Int, Number, String, Array, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool v) : kind_(Kind::Bool), int_(v) {}
  Value(int v) : kind_(Kind::Int), int_(v) {}
  Value(long v) : kind_(Kind::Int), int_(v) {}
  Value(long long v) : kind_(Kind::Int), int_(v) {}
  Value(unsigned v) : kind_(Kind::Int), int_(v) {}
  Value(double v) : kind_(Kind::Number), number_(v) {}
  Value(std::string v) : kind_(Kind::String), text_(std::move(v)) {}
  Value(const char* v) : kind_(Kind::String), text_(v ? v : "") {}

  static Value array() { return Value(Kind::Array); }
  static Value object() { return Value(Kind::Object); }

  Kind kind() const { return kind_; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool asBool() const { return int_ != 0; }
  long long asInt() const { return kind_ == Kind::Number ? static_cast<long long>(number_) : int_; }
  double asNumber() const { return kind_ == Kind::Number ? number_ : static_cast<double>(int_); }
  const std::string& asString() const { return text_; }

  // Arrays and objects: items in order; an object's keys run beside them.
  const std::vector<Value>& items() const { return items_; }
  const std::vector<std::string>& keys() const { return keys_; }
  Value& push(Value v) {
    kind_ = Kind::Array;
    items_.push_back(std::move(v));
    return items_.back();
  }
  // Sets a member of an object, replacing one of the same key.
  Value& set(const std::string& key, Value v) {
    kind_ = Kind::Object;
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] == key) return items_[i] = std::move(v);
    keys_.push_back(key);
    items_.push_back(std::move(v));
    return items_.back();
  }
  // A member of an object, or null.
  const Value& at(const std::string& key) const {
    static const Value none;
    for (size_t i = 0; i < keys_.size(); ++i)
      if (keys_[i] == key) return items_[i];
    return none;
  }

 private:
  explicit Value(Kind k) : kind_(k) {}
  Kind kind_ = Kind::Null;
  long long int_ = 0;
  double number_ = 0;
  std::string text_;
  std::vector<Value> items_;
  std::vector<std::string> keys_;
};

}  // namespace engine
