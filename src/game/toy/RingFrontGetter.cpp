/*
 * Reports the front renderer list, in its stored order, as one inspector field.
 */
#include "game/toy/RingFrontGetter.h"

#include "engine/core/Inspect.h"

namespace game {

void RingFrontGetter::inspect(engine::Inspector& out) const { out.field("RingFronts", RingFronts); }

}  // namespace game
