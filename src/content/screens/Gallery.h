#pragma once
// The gallery ("Canvas/Menu/Gallery", from the menu's "My Toys"): a
// scrolled three-column grid of the saved toys, rebuilt each time it shows,
// with a hint while there are none.
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Object.h"

namespace content {

engine::Object& buildGallery(engine::Object& menu, const std::vector<ToyShape>& shapes);

}  // namespace content
