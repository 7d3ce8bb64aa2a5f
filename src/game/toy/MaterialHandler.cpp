/*
 * Looks up materials and page sprites by number through the engine's resources. The overloads
 * without an argument use the shared static selection, while the others take an explicit index and
 * leave that selection alone.
 */
#include "game/toy/MaterialHandler.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/core/Statics.h"
#include "engine/scene/Resources.h"

namespace game {

engine::Ref<MaterialHandler> MaterialHandler::Instance;
// Both selections are static, so they belong to no single handler and outlive any one of them; the
// registered reset callbacks below put them back to 0.
int32_t MaterialHandler::material_index = 0;
int32_t MaterialHandler::page_sprite_index = 0;

namespace {
engine::RegisterStatic instanceField(
    "MaterialHandler.Instance", [] { return engine::Inspector::toJson(MaterialHandler::Instance); },
    [] { MaterialHandler::Instance.reset(); });
engine::RegisterStatic materialIndexField(
    "MaterialHandler.material_index", [] { return MaterialHandler::material_index; },
    [] { MaterialHandler::material_index = 0; });
engine::RegisterStatic pageSpriteIndexField(
    "MaterialHandler.page_sprite_index", [] { return MaterialHandler::page_sprite_index; },
    [] { MaterialHandler::page_sprite_index = 0; });
}  // namespace

void MaterialHandler::inspect(engine::Inspector& out) const {
  out.field("page_sprites_list", page_sprites_list);
  out.field("material_index", material_index);
  out.field("page_sprite_index", page_sprite_index);
}

void MaterialHandler::awake() {
  // The first handler to wake stays the shared one until the reference is cleared.
  if (!Instance) Instance = refAs<MaterialHandler>();
}

std::shared_ptr<engine::Material> MaterialHandler::GetCurrentMaterial() { return GetCurrentMaterial(material_index); }

std::shared_ptr<engine::Material> MaterialHandler::GetCurrentMaterial(int32_t custom_index) {
  // The index becomes part of the resource name, so 3 asks for "Materials/3". No range is checked
  // here, and a saved index depends on these names staying the same.
  return engine().resources().material("Materials/" + std::to_string(custom_index));
}

std::shared_ptr<engine::Sprite> MaterialHandler::GetCurrentPageSprite() {
  return GetCurrentPageSprite(page_sprite_index);
}

std::shared_ptr<engine::Sprite> MaterialHandler::GetCurrentPageSprite(int32_t custom_sprite) {
  return engine().resources().sprite("Sprites/" + std::to_string(custom_sprite));
}

}  // namespace game
