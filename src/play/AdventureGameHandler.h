#pragma once
// The adventure controller, as far as the toy model needs it today: the
// singleton and the two reports a toy in adventure mode makes. The levels,
// the clock and the random toys come with the adventure mode itself.
#include <cstdint>

#include "platform/Component.h"

class AdventureGameHandler : public engine::Component {
 public:
  POPIT_COMPONENT(AdventureGameHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<AdventureGameHandler> Instance;

  // One bubble action of the current toy.
  void CountAllPopped();
  // Both sides of the current toy are done. To be completed with the
  // adventure mode: replace the toy, advance the level, restart the clock.
  void ModelCompletedSuccess();

  int32_t TotalPops = 0;
};
