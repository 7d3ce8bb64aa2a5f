#pragma once
// The loading screens: the first scene ("Loading": the title while
// MainLoading hands over to "Game"), and the game's own loading cover
// ("Canvas/LoadingArea"), whose bar fills before its "Play" button shows.
#include "engine/core/Object.h"

namespace engine {
class Scene;
}

namespace game {
class UIHandler;
}

namespace content {

void buildLoadingScene(engine::Scene& s);

engine::Object& buildLoadingCover(engine::Object& canvas, game::UIHandler& ui);

}  // namespace content
