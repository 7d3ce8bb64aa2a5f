#pragma once
// Paints the back bubble of a slot of the toy under creation.
#include "game/creation/PartSetter.h"

namespace game {

class BubbleBackSetter : public PartSetter {
 public:
  POPIT_COMPONENT(BubbleBackSetter)

 protected:
  engine::Ref<engine::BoxCollider>& colliderIn(CreatePop& slot) const override { return slot.BackBubbleCollider; }
  int32_t& indexIn(CreatePop& slot) const override { return slot.BackBubbleIndex; }
  bool isBubble() const override { return true; }
};

}  // namespace game
