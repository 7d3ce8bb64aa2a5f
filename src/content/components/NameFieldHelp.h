#pragma once
// The line under the designer's name field: why Save waits while the name
// is empty, how many letters are left once it is not, and why a typed
// letter was refused.
#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace content {

class NameFieldHelp : public engine::Component {
 public:
  POPIT_COMPONENT(NameFieldHelp)
  void update() override;

  engine::Ref<engine::InputField> field;
  engine::Ref<engine::Text> label;
  engine::Vec4 needed{0, 0, 0, 1};  // the colour of the "type a name" line
  engine::Vec4 counting{0, 0, 0, 1};
};

}  // namespace content
