#pragma once
// One slot of the toy under creation: the material index painted on each of
// its four parts and the colliders of those parts (filled in by the setters).
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/scene/Pointer.h"

namespace game {

class CreatePop : public engine::Component {
 public:
  POPIT_COMPONENT(CreatePop)
  void inspect(engine::Inspector& out) const override;

  int32_t FrontRingIndex = 0;
  int32_t FrontBubbleIndex = 0;
  int32_t BackRingIndex = 0;
  int32_t BackBubbleIndex = 0;
  engine::Ref<engine::BoxCollider> FrontRingCollider;
  engine::Ref<engine::BoxCollider> BackRingCollider;
  engine::Ref<engine::BoxCollider> FrontBubbleCollider;
  engine::Ref<engine::BoxCollider> BackBubbleCollider;
};

}  // namespace game
