/*
 * Reports the shared fields, which Image and Text list before their own.
 */
#include "engine/scene/ui/Graphic.h"

#include "engine/core/Inspect.h"

namespace engine {

void Graphic::inspect(Inspector& out) const {
  out.field("color", color);
  out.field("raycastTarget", raycastTarget);
}

}  // namespace engine
