/*
 * Reports the anchors, position and size that layout starts from; the pivot and computed rectangle
 * are left out.
 */
#include "engine/scene/ui/RectTransform.h"

#include "engine/core/Inspect.h"

namespace engine {

void RectTransform::inspect(Inspector& out) const {
  out.field("anchorMin", anchorMin);
  out.field("anchorMax", anchorMax);
  out.field("anchoredPosition", anchoredPosition);
  out.field("sizeDelta", sizeDelta);
}

}  // namespace engine
