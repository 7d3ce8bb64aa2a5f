#pragma once
// Lays its children out in rows of cells.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Lays its children out in rows of cells, top left first.
class GridLayout : public Component {
 public:
  POPIT_COMPONENT(GridLayout)
  GridLayout() { roles_ |= kGridRole; }
  void inspect(Inspector& out) const override;
  Vec2 cellSize{300.0f, 300.0f};
  Vec2 spacing{20.0f, 20.0f};
  int columns = 3;
  float padding = 20.0f;
  // Sizes the rectangle to hold every child (for a scroll view's content).
  bool fitHeight = true;
};

}  // namespace engine
