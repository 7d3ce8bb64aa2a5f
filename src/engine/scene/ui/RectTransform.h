#pragma once
// An anchored rectangle of a UI element.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Canvas pixels: the reference is 1080 x 1920, origin at the bottom left,
// y up (as layout is written); screen rectangles are converted for scripts.
class RectTransform : public Component {
 public:
  POPIT_COMPONENT(RectTransform)
  void inspect(Inspector& out) const override;

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  // Stretches over the whole parent.
  void fill() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }

  // Laid out by the canvas each frame: the rectangle in canvas pixels.
  Vec2 rectMin{0.0f}, rectSize{0.0f};
};

}  // namespace engine
