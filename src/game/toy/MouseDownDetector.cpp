/*
 * Invokes PressedCall while a held pointer is over the object, and dumps the names bound to it.
 */
#include "game/toy/MouseDownDetector.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<MouseDownDetector> fieldTable = {
    {"PressedCall", [](const MouseDownDetector& c) { return engine::Inspector::toJson(c.PressedCall.names()); }},
};
}  // namespace

void MouseDownDetector::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void MouseDownDetector::onPointerOver() {
  // A pointer already held when it slides in fires too; hovering alone does not.
  if (engine().eventPointer().held) PressedCall.invoke();
}

}  // namespace game
