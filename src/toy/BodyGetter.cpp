/*
 * Shows the toy's body reference to the inspector as Body.
 */
#include "toy/BodyGetter.h"

#include "platform/Inspect.h"

void BodyGetter::inspect(engine::Inspector& out) const {
  out.field("Body", Body);
}
