#pragma once
// An anchored rectangle of a UI element.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// What places a rectangle: its own anchors, pivot, position and size, and
// the rectangle of its parent.
struct RectInputs {
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 parentMin, parentSize, parentPivot;
  // Laid out right to left: the anchors, pivot and position read from the
  // parent's right edge, as a mirror shows them.
  bool mirrored = false;
  bool operator==(const RectInputs&) const = default;
};

// Canvas pixels: the reference is 1080 x 1920, origin at the bottom left,
// y up (as layout is written); screen rectangles are converted for scripts.
class RectTransform : public Component {
 public:
  POPIT_COMPONENT(RectTransform)
  RectTransform() { roles_ |= kRectRole; }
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

  // Laid out by the canvas while active: the rectangle in canvas pixels.
  Vec2 rectMin{0.0f}, rectSize{0.0f};

 private:
  friend class UiLayout;
  // The last layout's inputs and what it made of them beyond the rectangle:
  // an unchanged rectangle is not placed again.
  RectInputs placedFrom_{};
  Vec2 pivotPos_{0.0f};
  Vec2 local_{0.0f};              // the local position it gave the object
  bool placed_ = false;           // placedFrom_ holds a layout's inputs
  uint64_t placedAtVersion_ = 0;  // hierarchyVersion() of the last pass that visited it
};

}  // namespace engine
