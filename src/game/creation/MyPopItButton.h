#pragma once
// One entry of the gallery of saved toys: its play and delete buttons, its
// name label and background picture.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace game {

class MyPopItButton : public engine::Component {
 public:
  POPIT_COMPONENT(MyPopItButton)
  void inspect(engine::Inspector& out) const override;
  void onEnable() override;

  int32_t model_index = 0;
  engine::Ref<engine::Button> this_button;
  engine::Ref<engine::Button> CrossButton;
  engine::Ref<engine::Text> ModelText;
  engine::Ref<engine::Image> BgImage;

 private:
  void ModelToPlay();
  void DeleteThisModel();
};

}  // namespace game
