/*
 * Shows the toy's back rings to the inspector as RingBacks.
 */
#include "toy/RingBackGetter.h"

#include "platform/Inspect.h"

void RingBackGetter::inspect(engine::Inspector& out) const {
  out.field("RingBacks", RingBacks);
}
