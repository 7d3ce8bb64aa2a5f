#pragma once
// Each slot's bubble on the front, raised and pressed in (parallel arrays).
// Filled by the template content, in slot order; no behaviour of its own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class BubbleAndPressedFrontGetter : public engine::Component {
 public:
  POPIT_COMPONENT(BubbleAndPressedFrontGetter)
  void inspect(engine::Inspector& out) const override;

  std::vector<engine::Ref<engine::MeshRenderer>> BubbleFront;
  std::vector<engine::Ref<engine::MeshRenderer>> BubbleFrontPressed;
};

}  // namespace game
