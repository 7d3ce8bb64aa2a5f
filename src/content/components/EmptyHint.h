#pragma once
// Shows its hint while the list it watches is empty.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace content {

class EmptyHint : public engine::Component {
 public:
  POPIT_COMPONENT(EmptyHint)
  void update() override;

  engine::Ref<engine::Object> list, hint;
};

}  // namespace content
