/*
 * Lights the pad while a held pointer is over it: onPointerOver sets the state and marks the
 * frame, and update unlights it when that mark is missing or the pointer is released.
 */
#include "content/components/DemoPad.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"

namespace content {

using namespace engine;

namespace {
const FieldTable<DemoPad> fieldTable = {
    {"presses", &DemoPad::presses},
    {"lit", &DemoPad::lit},
};
}  // namespace

void DemoPad::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

void DemoPad::onPointerOver() {
  bool held = engine().pointer().held;
  // Counts only the change from unlit to lit, so a long hold adds one press.
  if (held && !lit) ++presses;
  lit = held;
  overThisFrame = true;
  paint();
}

void DemoPad::update() {
  // Unlit again once the pointer has moved off or let go.
  if (lit && (!overThisFrame || !engine().pointer().held)) {
    lit = false;
    paint();
  }
  // Cleared last, so a pointer that has left is noticed at the next update.
  overThisFrame = false;
}

void DemoPad::paint() {
  if (auto r = object().get<MeshRenderer>(); r && r->material) r->material->color = lit ? lightColor : baseColor;
}

}  // namespace content
