/*
 * Reports a button to the inspector: the Selectable fields first, then the names its onClick event
 * gives, as JSON.
 */
#include "engine/scene/ui/Button.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<Button> fieldTable = {
    {"onClick", [](const Button& c) { return Inspector::toJson(c.onClick.names()); }},
};
}  // namespace

void Button::inspect(Inspector& out) const {
  Selectable::inspect(out);
  fieldTable.inspect(*this, out);
}

}  // namespace engine
