#pragma once
// An event: a list of bound operations called in the order bound. Bindings
// made by content stay; removeAllListeners removes only those added by code.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

template <class... Args>
class Event {
 public:
  struct Listener {
    std::string name;  // "Class.Operation", for dumps
    std::function<void(Args...)> call;
    bool fromCode;
  };

  // A binding made by the scene's content.
  void bind(std::string name, std::function<void(Args...)> call) {
    edit().push_back({std::move(name), std::move(call), false});
  }
  // A listener added by code at run time.
  void addListener(std::string name, std::function<void(Args...)> call) {
    edit().push_back({std::move(name), std::move(call), true});
  }
  void removeAllListeners() {
    if (!listeners_) return;
    std::erase_if(edit(), [](const Listener& l) { return l.fromCode; });
  }
  void invoke(Args... args) const {
    // A listener may change the list: the calls run over the list as it was,
    // which a change copies first.
    auto held = listeners_;
    if (!held) return;
    for (auto& l : *held) l.call(args...);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    if (listeners_)
      for (auto& l : *listeners_) out.push_back(l.name);
    return out;
  }
  size_t size() const { return listeners_ ? listeners_->size() : 0; }

 private:
  // Copied before a change while shared (with a running invoke or a copied event).
  std::vector<Listener>& edit() {
    if (!listeners_) listeners_ = std::make_shared<std::vector<Listener>>();
    else if (listeners_.use_count() > 1) listeners_ = std::make_shared<std::vector<Listener>>(*listeners_);
    return *listeners_;
  }
  std::shared_ptr<std::vector<Listener>> listeners_;
};

}  // namespace engine
