/*
 * Reports the cell size and column count; spacing, padding and fitHeight are left out.
 */
#include "engine/scene/ui/GridLayout.h"

#include "engine/core/Inspect.h"

namespace engine {

void GridLayout::inspect(Inspector& out) const {
  out.field("cellSize", cellSize);
  out.field("columns", columns);
}

}  // namespace engine
