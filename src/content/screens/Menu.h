#pragma once
// The menu ("Canvas/Menu"): a scrolling grid of cards ("Toys/Grid/ToyN"), one
// per built-in toy, for relax play,
// adventure, the designer, the gallery, the leaderboard and the store row.
// The designer, gallery and leaderboard buttons are bound by the scene,
// which builds what they open.
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Object.h"

namespace content {

engine::Object& buildMenu(engine::Object& canvas, const std::vector<ToyShape>& shapes);

}  // namespace content
