#pragma once
// Acts on the phone's back key (Escape): the first entry whose object is
// shown takes it, so list the topmost panels first.
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace content {

class BackKey : public engine::Component {
 public:
  POPIT_COMPONENT(BackKey)
  void inspect(engine::Inspector& out) const override;
  void update() override;
  // Whether a press of the back key now would go somewhere (a panel or a
  // screen above the menu is shown); on the bare menu it would not.
  bool takes() const;

  std::vector<std::pair<engine::Ref<engine::Object>, std::function<void()>>> entries;
};

}  // namespace content
