#pragma once
// Paints the front ring of a slot of the toy under creation.
#include "game/creation/PartSetter.h"

namespace game {

class RingFrontSetter : public PartSetter {
 public:
  POPIT_COMPONENT(RingFrontSetter)

 protected:
  engine::Ref<engine::BoxCollider>& colliderIn(CreatePop& slot) const override { return slot.FrontRingCollider; }
  int32_t& indexIn(CreatePop& slot) const override { return slot.FrontRingIndex; }
  bool isBubble() const override { return false; }
};

}  // namespace game
