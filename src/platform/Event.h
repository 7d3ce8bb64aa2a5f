#pragma once
// An event: a list of bound operations called in the order bound. Bindings
// made by content stay; removeAllListeners removes only those added by code.
#include <functional>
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
    listeners_.push_back({std::move(name), std::move(call), false});
  }
  // A listener added by code at run time.
  void addListener(std::string name, std::function<void(Args...)> call) {
    listeners_.push_back({std::move(name), std::move(call), true});
  }
  void removeAllListeners() {
    std::erase_if(listeners_, [](const Listener& l) { return l.fromCode; });
  }
  void invoke(Args... args) const {
    // A listener may change the list; call a copy.
    auto copy = listeners_;
    for (auto& l : copy) l.call(args...);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (auto& l : listeners_) out.push_back(l.name);
    return out;
  }
  size_t size() const { return listeners_.size(); }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
