/*
 * Reports the scroll offset but not the content it moves.
 */
#include "engine/scene/ui/ScrollView.h"

#include "engine/core/Inspect.h"

namespace engine {

void ScrollView::inspect(Inspector& out) const { out.field("scroll", scroll); }

}  // namespace engine
