#pragma once
// Weak handles between objects and components. A handle reads as empty once
// its target has been destroyed, so "does the toy still exist" is a test of
// the handle, never a dangling pointer.
#include <memory>

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(const std::shared_ptr<T>& target) : target_(target) {}
  template <class U>
  Ref(const Ref<U>& other) : target_(other.weak()) {}

  T* get() const { return target_.lock().get(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return !target_.expired(); }
  bool operator==(const Ref& other) const { return get() == other.get(); }
  bool operator==(std::nullptr_t) const { return target_.expired(); }
  void reset() { target_.reset(); }
  const std::weak_ptr<T>& weak() const { return target_; }

 private:
  std::weak_ptr<T> target_;
};

}  // namespace engine
