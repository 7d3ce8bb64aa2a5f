/*
 * Adds the sprite to the fields that Graphic reports, which come first in the inspector.
 */
#include "engine/scene/ui/Image.h"

#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<Image> fieldTable = {
    {"sprite", &Image::sprite},
};
}  // namespace

void Image::inspect(Inspector& out) const {
  Graphic::inspect(out);
  fieldTable.inspect(*this, out);
}

}  // namespace engine
