/*
 * Reports the flag that button and input field listings begin with.
 */
#include "engine/scene/ui/Selectable.h"

#include "engine/core/Inspect.h"

namespace engine {

void Selectable::inspect(Inspector& out) const { out.field("interactable", interactable); }

}  // namespace engine
