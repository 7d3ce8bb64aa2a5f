/*
 * Shows the inspector how far the view is scrolled; the content reference is not listed.
 */
#include "engine/scene/ui/ScrollView.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<ScrollView> fieldTable = {
    {"scroll", &ScrollView::scroll},
};
}  // namespace

void ScrollView::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace engine
