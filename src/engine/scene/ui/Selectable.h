#pragma once
// The base of the controls a player can use: buttons and input fields.
#include "engine/core/Component.h"

namespace engine {

class Selectable : public Component {
 public:
  Selectable() { roles_ |= kSelectableRole; }
  void inspect(Inspector& out) const override;
  bool interactable = true;
};

}  // namespace engine
