#pragma once
// The appearance catalogue the game ships: silicone materials at
// "Materials/<i>" and background pictures at "Sprites/<i>". Material 0 is
// what unpainted parts show (the designer's buttons start at 1).
#include <memory>
#include <vector>

#include "engine/scene/Render.h"

namespace engine {
class Resources;
}

namespace content {

inline constexpr int kMaterialCount = 28;
inline constexpr int kBackgroundCount = 8;

// Registers every material and background by path.
void registerCatalogue(engine::Resources& resources);

// The registered backgrounds in index order (MaterialHandler.page_sprites_list).
std::vector<std::shared_ptr<engine::Sprite>> backgroundSprites(const engine::Resources& resources);

}  // namespace content
