#pragma once
// Holder of the global pop counter: one more for every accepted bubble action
// of any toy in either mode; the play controllers hand it over and zero it.
#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class PopCountHandler : public engine::Component {
 public:
  POPIT_COMPONENT(PopCountHandler)

  static int32_t popCount;
};

}  // namespace game
