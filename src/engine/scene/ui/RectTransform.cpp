/*
 * Shows the inspector the anchors, position and size that a rectangle is placed from; the pivot
 * and the laid-out rectMin and rectSize are not listed.
 */
#include "engine/scene/ui/RectTransform.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<RectTransform> fieldTable = {
    {"anchorMin", &RectTransform::anchorMin},
    {"anchorMax", &RectTransform::anchorMax},
    {"anchoredPosition", &RectTransform::anchoredPosition},
    {"sizeDelta", &RectTransform::sizeDelta},
};
}  // namespace

void RectTransform::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace engine
