#include "game/toy/BodyGetter.h"

#include "engine/core/Inspect.h"

void BodyGetter::inspect(engine::Inspector& out) const {
  out.field("Body", Body);
}
