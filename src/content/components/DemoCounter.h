#pragma once
// The demo scene's button counter: counts the clicks on its label.
#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace content {

class DemoCounter : public engine::Component {
 public:
  POPIT_COMPONENT(DemoCounter)
  void inspect(engine::Inspector& out) const override;
  void Click();

  engine::Ref<engine::Text> label;
  int clicks = 0;
};

}  // namespace content
