#pragma once
// The back face of the ring around each slot of a toy.
// Filled by the template content, in slot order; no behaviour of its own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class RingBackGetter : public engine::Component {
 public:
  POPIT_COMPONENT(RingBackGetter)
  void inspect(engine::Inspector& out) const override;

  std::vector<engine::Ref<engine::MeshRenderer>> RingBacks;
};

}  // namespace game
