#pragma once
// The designer ("Canvas/CreatePopUI"): the top bar, six step panels along
// the bottom (shape; paint, with five pages sharing one palette;
// background; pop sound; name; saved), the painting guide and the two
// questions (leave without saving, start over).
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Object.h"

namespace engine {
class Engine;
}

namespace game {
class FilePickHandler;
class PopCreationHandler;
class UIHandler;
}  // namespace game

namespace content {

void buildDesigner(engine::Object& canvas, game::UIHandler& ui, game::PopCreationHandler& creation,
                   game::FilePickHandler& files, const std::vector<ToyShape>& shapes, engine::Engine& e);

}  // namespace content
