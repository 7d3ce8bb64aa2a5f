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

  std::vector<std::pair<engine::Ref<engine::Object>, std::function<void()>>> entries;
};

}  // namespace content
