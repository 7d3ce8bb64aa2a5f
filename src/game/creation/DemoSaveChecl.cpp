/*
 * Writes a list of indices, in list order, to the store under the current toy number, and shows
 * the same list in the inspector.
 */
#include "game/creation/DemoSaveChecl.h"

#include "engine/core/Fields.h"
#include "game/creation/DataBase.h"

namespace game {

namespace {
engine::Value ringsOf(const DemoSaveChecl& c) {
  return engine::Inspector::toJson(std::vector<int>(c.all_textures_rings.begin(), c.all_textures_rings.end()));
}

const engine::FieldTable<DemoSaveChecl> fieldTable = {
    {"all_textures_rings", ringsOf},
};
}  // namespace

void DemoSaveChecl::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

// Each call extends the saved list: running it twice with 2 and 5 adds "2?5?2?5?".
void DemoSaveChecl::SaveAllRingTextures() {
  for (int32_t t : all_textures_rings) DataBase::SaveRingsFront(t);
}

}  // namespace game
