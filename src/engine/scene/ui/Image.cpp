/*
 * Reports the sprite after the fields shared by graphics.
 */
#include "engine/scene/ui/Image.h"

#include "engine/core/Inspect.h"

namespace engine {

void Image::inspect(Inspector& out) const {
  Graphic::inspect(out);
  out.field("sprite", sprite);
}

}  // namespace engine
