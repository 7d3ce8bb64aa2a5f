#pragma once
// The renderer of a toy's body (the tray that holds the bubbles).
// Filled by the template content; no behaviour of its own.
#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class BodyGetter : public engine::Component {
 public:
  POPIT_COMPONENT(BodyGetter)
  void inspect(engine::Inspector& out) const override;

  engine::Ref<engine::MeshRenderer> Body;
};

}  // namespace game
