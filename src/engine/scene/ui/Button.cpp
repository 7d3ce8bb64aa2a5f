/*
 * Reports the state inherited from Selectable, then the names bound to the click.
 */
#include "engine/scene/ui/Button.h"

#include "engine/core/Inspect.h"

namespace engine {

void Button::inspect(Inspector& out) const {
  Selectable::inspect(out);
  out.field("onClick", onClick.names());
}

}  // namespace engine
