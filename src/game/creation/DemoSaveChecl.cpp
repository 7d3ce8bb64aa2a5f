/*
 * Passes each listed index to DataBase::SaveRingsFront in list order: 3 and 7 append "3?7?", and a
 * second call appends both again.
 */
#include "game/creation/DemoSaveChecl.h"

#include "engine/core/Inspect.h"
#include "game/creation/DataBase.h"

namespace game {

void DemoSaveChecl::inspect(engine::Inspector& out) const {
  std::vector<int> values(all_textures_rings.begin(), all_textures_rings.end());
  out.field("all_textures_rings", values);
}

void DemoSaveChecl::SaveAllRingTextures() {
  for (int32_t t : all_textures_rings) DataBase::SaveRingsFront(t);
}

}  // namespace game
