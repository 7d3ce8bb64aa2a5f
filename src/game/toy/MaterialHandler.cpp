/*
 * Turns material and page sprite numbers into engine resources by building a path from the number.
 * The overloads without an argument use the two static indices, which hold the current choice for
 * the whole class, and pass them to the overloads that take one.
 */
#include "game/toy/MaterialHandler.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/scene/Resources.h"

namespace game {

engine::Ref<MaterialHandler> MaterialHandler::Instance;
int32_t MaterialHandler::material_index = 0;
int32_t MaterialHandler::page_sprite_index = 0;

namespace {
const engine::FieldTable<MaterialHandler> fieldTable(
    {
        {"page_sprites_list", &MaterialHandler::page_sprites_list},
        {"material_index", &MaterialHandler::material_index},
        {"page_sprite_index", &MaterialHandler::page_sprite_index},
    },
    {"Instance", &MaterialHandler::Instance});
}  // namespace

void MaterialHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void MaterialHandler::awake() { claimSingleton(Instance); }

std::shared_ptr<engine::Material> MaterialHandler::GetCurrentMaterial() { return GetCurrentMaterial(material_index); }

std::shared_ptr<engine::Material> MaterialHandler::GetCurrentMaterial(int32_t custom_index) {
  // Index 7 asks for "Materials/7"; the number is not range-checked here.
  return engine().resources().material("Materials/" + std::to_string(custom_index));
}

std::shared_ptr<engine::Sprite> MaterialHandler::GetCurrentPageSprite() {
  return GetCurrentPageSprite(page_sprite_index);
}

std::shared_ptr<engine::Sprite> MaterialHandler::GetCurrentPageSprite(int32_t custom_sprite) {
  // The sprite is looked up by path, and page_sprites_list is not consulted.
  return engine().resources().sprite("Sprites/" + std::to_string(custom_sprite));
}

}  // namespace game
