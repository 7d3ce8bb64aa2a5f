#pragma once
// A button: scene bindings and code listeners on its click.
#include "engine/core/Event.h"
#include "engine/scene/ui/Selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  POPIT_COMPONENT(Button)
  void inspect(Inspector& out) const override;
  Event<> onClick;
};

}  // namespace engine
