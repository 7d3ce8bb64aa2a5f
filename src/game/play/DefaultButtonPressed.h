#pragma once
// The menu button of one built-in toy: plays DefaultModels[model_index].
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace game {

class DefaultButtonPressed : public engine::Component {
 public:
  POPIT_COMPONENT(DefaultButtonPressed)
  void inspect(engine::Inspector& out) const override;
  void onEnable() override;

  int32_t model_index = 0;
  // The button it serves; the button on the same object when empty.
  engine::Ref<engine::Button> this_button;

 private:
  void ModelToPlay();
};

}  // namespace game
