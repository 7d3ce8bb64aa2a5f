#pragma once
// A vertically scrolled view.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/ui/RectTransform.h"

namespace engine {

// A vertically scrolled view: dragging moves its content.
class ScrollView : public Component {
 public:
  POPIT_COMPONENT(ScrollView)
  ScrollView() { roles_ |= kScrollRole; }
  void inspect(Inspector& out) const override;
  Ref<RectTransform> content;
  float scroll = 0.0f;  // canvas pixels from the top
};

}  // namespace engine
