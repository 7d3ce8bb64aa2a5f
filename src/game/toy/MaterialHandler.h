#pragma once
// The appearance catalogue: materials at "Materials/<index>" and background
// pictures at "Sprites/<index>", loaded by path at every call (no cache), so
// an index with no entry simply gives nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class MaterialHandler : public engine::Component {
 public:
  POPIT_COMPONENT(MaterialHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<MaterialHandler> Instance;

  // The designer's last picks.
  std::shared_ptr<engine::Material> GetCurrentMaterial();
  std::shared_ptr<engine::Sprite> GetCurrentPageSprite();
  // Explicit indices, for play modes and the gallery.
  std::shared_ptr<engine::Material> GetCurrentMaterial(int32_t custom_index);
  std::shared_ptr<engine::Sprite> GetCurrentPageSprite(int32_t custom_sprite);

  // The built-in backgrounds; only the count is read (the adventure mode picks among them).
  std::vector<std::shared_ptr<engine::Sprite>> page_sprites_list;
  static int32_t material_index;
  static int32_t page_sprite_index;
};

}  // namespace game
