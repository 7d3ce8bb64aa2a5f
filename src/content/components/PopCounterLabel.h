#pragma once
// The play screen's running count of pops.
#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace content {

class PopCounterLabel : public engine::Component {
 public:
  POPIT_COMPONENT(PopCounterLabel)
  void update() override;

  engine::Ref<engine::Text> label;
};

}  // namespace content
