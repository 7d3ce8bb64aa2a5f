/*
 * Shows the inspector whether a control is interactable; Button and InputField call this before
 * adding their own fields.
 */
#include "engine/scene/ui/Selectable.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<Selectable> fieldTable = {
    {"interactable", &Selectable::interactable},
};
}  // namespace

void Selectable::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace engine
