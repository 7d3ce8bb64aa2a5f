#pragma once
// Paints the back ring of a slot of the toy under creation.
#include "game/creation/PartSetter.h"

namespace game {

class RingBackSetter : public PartSetter {
 public:
  POPIT_COMPONENT(RingBackSetter)

 protected:
  engine::Ref<engine::BoxCollider>& colliderIn(CreatePop& slot) const override { return slot.BackRingCollider; }
  int32_t& indexIn(CreatePop& slot) const override { return slot.BackRingIndex; }
  bool isBubble() const override { return false; }
};

}  // namespace game
