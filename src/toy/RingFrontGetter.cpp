/*
 * Shows the toy's front rings to the inspector as RingFronts.
 */
#include "toy/RingFrontGetter.h"

#include "platform/Inspect.h"

void RingFrontGetter::inspect(engine::Inspector& out) const {
  out.field("RingFronts", RingFronts);
}
