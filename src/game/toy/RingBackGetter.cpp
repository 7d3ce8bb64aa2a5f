#include "game/toy/RingBackGetter.h"

#include "engine/core/Inspect.h"

void RingBackGetter::inspect(engine::Inspector& out) const {
  out.field("RingBacks", RingBacks);
}
