/*
 * Runs PressedCall when the pointer is over the object and held, so hovering alone triggers
 * nothing.
 */
#include "toy/MouseDownDetector.h"

#include "platform/Engine.h"
#include "platform/Inspect.h"

void MouseDownDetector::inspect(engine::Inspector& out) const { out.field("PressedCall", PressedCall.names()); }

void MouseDownDetector::onPointerOver() {
  if (engine().pointer().held) PressedCall.invoke();
}
