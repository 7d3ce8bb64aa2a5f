#pragma once
// An event: a list of listeners called in the order added. Scene bindings
// (registered operations, bound by content with bindOperation) stay;
// removeAllListeners removes only the listeners added by code.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Operations.h"

namespace engine {

template <class... Args>
class Event {
 public:
  // A code listener has its name and call; a scene binding has neither,
  // only the binding, whose operation gives both.
  struct Listener {
    std::string name;  // "Class.Operation", for dumps
    std::function<void(Args...)> call;
    std::optional<Binding> binding;

    bool fromCode() const { return !binding; }
    const std::string& displayName() const { return binding ? binding->operation().name : name; }
  };

  // A scene binding; content makes them with bindOperation (Operations.h).
  void bind(Binding binding) { edit().push_back({{}, {}, std::move(binding)}); }
  // A listener added by code at run time.
  void addListener(std::string name, std::function<void(Args...)> call) {
    edit().push_back({std::move(name), std::move(call), std::nullopt});
  }
  void removeAllListeners() {
    if (!listeners_) return;
    std::erase_if(edit(), [](const Listener& l) { return l.fromCode(); });
  }
  void invoke(Args... args) const {
    // A listener may change the list: the calls run over the list as it was,
    // which a change copies first.
    auto held = listeners_;
    if (!held) return;
    for (auto& l : *held) {
      if (l.binding)
        l.binding->invoke(args...);
      else
        l.call(args...);
    }
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    if (listeners_)
      for (auto& l : *listeners_) out.push_back(l.displayName());
    return out;
  }
  const std::vector<Listener>& listeners() const {
    static const std::vector<Listener> none;
    return listeners_ ? *listeners_ : none;
  }
  size_t size() const { return listeners_ ? listeners_->size() : 0; }

 private:
  // Copied before a change while shared (with a running invoke or a copied event).
  std::vector<Listener>& edit() {
    if (!listeners_)
      listeners_ = std::make_shared<std::vector<Listener>>();
    else if (listeners_.use_count() > 1)
      listeners_ = std::make_shared<std::vector<Listener>>(*listeners_);
    return *listeners_;
  }
  std::shared_ptr<std::vector<Listener>> listeners_;
};

}  // namespace engine
