#pragma once
// Fires its bound operations every frame in which a pointer is over this
// object's collider with the primary button (or a finger) held: each finger
// on the screen presses the bubble under it. No edge detection: the bound
// operations guard against repeats themselves.
#include "engine/core/Component.h"
#include "engine/core/Event.h"

namespace game {

class MouseDownDetector : public engine::Component {
 public:
  POPIT_COMPONENT(MouseDownDetector)
  void inspect(engine::Inspector& out) const override;
  void onPointerOver() override;

  engine::Event<> PressedCall;
};

}  // namespace game
