/*
 * Looks at the sprite on every update, so a picture that arrives late still gets its colours.
 */
#include "content/components/FlagSlot.h"

#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace content {

void FlagSlot::update() {
  auto* image = object().get<engine::Image>();
  if (image) image->color = image->sprite ? engine::Vec4{1.0f} : emptyColor;
}

}  // namespace content
