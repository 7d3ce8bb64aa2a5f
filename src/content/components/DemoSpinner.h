#pragma once
// The demo scene's spinner: turns its object about the vertical axis, once
// a frame, from a routine.
#include "engine/core/Component.h"

namespace content {

class DemoSpinner : public engine::Component {
 public:
  POPIT_COMPONENT(DemoSpinner)
  void inspect(engine::Inspector& out) const override;
  void start() override;
  engine::Routine spin();

  float degreesPerSecond = 90.0f;
};

}  // namespace content
