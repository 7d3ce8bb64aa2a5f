#pragma once
// What an operation that can fail gives back: its value, or one line saying
// why it failed. `Result<void>` is an operation with no value.
//
//   Result<Texture> load(...) { ... return fail("\"" + path + "\" is a folder"); ... return texture; }
//   auto t = load(path);
//   if (!t) log(t.error());
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace engine {

// A failure's reason, which becomes a failed Result of any kind.
struct Failure {
  std::string reason;
};

inline Failure fail(std::string reason) { return Failure{std::move(reason)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Failure failure) : state_(std::in_place_index<1>, std::move(failure.reason)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // The value; asking a failure for it is a mistake of the caller's.
  T& value() & { return std::get<0>(checked()); }
  const T& value() const& { return std::get<0>(checked()); }
  T&& value() && { return std::get<0>(std::move(checked())); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Why it failed; "" when it did not.
  const std::string& error() const {
    static const std::string none;
    return ok() ? none : std::get<1>(state_);
  }

 private:
  std::variant<T, std::string>& checked() {
    if (!ok()) throw std::logic_error("the value of a failed result: " + std::get<1>(state_));
    return state_;
  }
  const std::variant<T, std::string>& checked() const { return const_cast<Result*>(this)->checked(); }

  std::variant<T, std::string> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Failure failure) : failed_(true), reason_(std::move(failure.reason)) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return reason_; }

 private:
  bool failed_ = false;
  std::string reason_;
};

}  // namespace engine
