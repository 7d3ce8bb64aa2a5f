#pragma once
// The toy designer. So far only what the media loading uses: the toy under
// creation, whose own audio source previews a picked sound. The designer's
// steps, picks and save are built on this class.
#include "creation/AllCreatingPops.h"
#include "platform/Component.h"

class PopCreationHandler : public engine::Component {
 public:
  POPIT_COMPONENT(PopCreationHandler)
  void inspect(engine::Inspector& out) const override;

  // The root component of the toy under creation.
  engine::Ref<AllCreatingPops> all_creating_pops;
};
