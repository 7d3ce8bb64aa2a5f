/*
 * Shows the inspector a grid's cell size, column count and least cell width; spacing, padding and
 * fitHeight are not listed.
 */
#include "engine/scene/ui/GridLayout.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<GridLayout> fieldTable = {
    {"cellSize", &GridLayout::cellSize},
    {"columns", &GridLayout::columns},
    {"minCellWidth", &GridLayout::minCellWidth},
};
}  // namespace

void GridLayout::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace engine
