/*
 * Reports a slot's painted indices and part colliders to the inspector; the indices are the values
 * that a save of the toy appends to the store's lists.
 */
#include "game/creation/CreatePop.h"

#include "engine/core/Inspect.h"

namespace game {

void CreatePop::inspect(engine::Inspector& out) const {
  out.field("FrontRingIndex", FrontRingIndex);
  out.field("FrontBubbleIndex", FrontBubbleIndex);
  out.field("BackRingIndex", BackRingIndex);
  out.field("BackBubbleIndex", BackBubbleIndex);
  out.field("FrontRingCollider", FrontRingCollider);
  out.field("BackRingCollider", BackRingCollider);
  out.field("FrontBubbleCollider", FrontBubbleCollider);
  out.field("BackBubbleCollider", BackBubbleCollider);
}

}  // namespace game
