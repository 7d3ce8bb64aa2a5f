#pragma once
// A maintenance component: appends an editor-set list of material indices to
// the front ring list of the toy being saved. Nothing in the game calls it.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"

namespace game {

class DemoSaveChecl : public engine::Component {
 public:
  POPIT_COMPONENT(DemoSaveChecl)
  void inspect(engine::Inspector& out) const override;

  void SaveAllRingTextures();

  std::vector<int32_t> all_textures_rings;
};

}  // namespace game
