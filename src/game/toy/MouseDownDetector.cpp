/*
 * Reads the pointer being dispatched from the engine, so a pointer that merely hovers invokes
 * nothing.
 */
#include "game/toy/MouseDownDetector.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"

namespace game {

void MouseDownDetector::inspect(engine::Inspector& out) const { out.field("PressedCall", PressedCall.names()); }

void MouseDownDetector::onPointerOver() {
  if (engine().eventPointer().held) PressedCall.invoke();
}

}  // namespace game
