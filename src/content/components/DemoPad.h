#pragma once
// The demo scene's pad: lights its box while the pointer is held on it.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace content {

class DemoPad : public engine::Component {
 public:
  POPIT_COMPONENT(DemoPad)
  void inspect(engine::Inspector& out) const override;
  void onPointerOver() override;
  void update() override;
  void paint();

  engine::Vec4 baseColor{0.9f, 0.4f, 0.6f, 1.0f};
  engine::Vec4 lightColor{1.0f, 0.85f, 0.3f, 1.0f};
  int presses = 0;
  bool lit = false;
  bool overThisFrame = false;
};

}  // namespace content
