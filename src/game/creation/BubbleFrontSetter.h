#pragma once
// Paints the front bubble of a slot of the toy under creation.
#include "game/creation/PartSetter.h"

namespace game {

class BubbleFrontSetter : public PartSetter {
 public:
  POPIT_COMPONENT(BubbleFrontSetter)

 protected:
  engine::Ref<engine::BoxCollider>& colliderIn(CreatePop& slot) const override { return slot.FrontBubbleCollider; }
  int32_t& indexIn(CreatePop& slot) const override { return slot.FrontBubbleIndex; }
  bool isBubble() const override { return true; }
};

}  // namespace game
