/*
 * Lists the colour and the raycastTarget flag for the inspector; Image and Text call this before
 * adding their own fields.
 */
#include "engine/scene/ui/Graphic.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<Graphic> fieldTable = {
    {"color", &Graphic::color},
    {"raycastTarget", &Graphic::raycastTarget},
};
}  // namespace

void Graphic::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace engine
