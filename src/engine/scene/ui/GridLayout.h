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
  // When set, a wider rectangle takes more columns: as many as fit, none of
  // them narrower than this, and cells no wider than cellSize (their height
  // shrinks with their width). `columns` stays the fewest.
  float minCellWidth = 0.0f;
  float padding = 20.0f;
  // Sizes the rectangle to hold every child (for a scroll view's content).
  bool fitHeight = true;
};

}  // namespace engine
