#pragma once
// Each slot's bubble on the back, raised and pressed in (parallel arrays).
// Filled by the template content, in slot order; no behaviour of its own.
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class BubbleAndPressedBackGetter : public engine::Component {
 public:
  POPIT_COMPONENT(BubbleAndPressedBackGetter)
  void inspect(engine::Inspector& out) const override;

  std::vector<engine::Ref<engine::MeshRenderer>> BubbleBack;
  std::vector<engine::Ref<engine::MeshRenderer>> BubbleBackPressed;
};

}  // namespace game
