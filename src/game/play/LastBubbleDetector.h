#pragma once
// On each bubble of a "last bubble loses" toy, in place of its own
// detector: a finger held over the bubble asks the game whether it may be
// popped, since a turn pops bubbles of one row only.
#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class LastBubbleDetector : public engine::Component {
 public:
  POPIT_COMPONENT(LastBubbleDetector)
  void inspect(engine::Inspector& out) const override;
  void onPointerOver() override;

  int32_t bubble_index = 0;  // in the toy's AllPops
};

}  // namespace game
