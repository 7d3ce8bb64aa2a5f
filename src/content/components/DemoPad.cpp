/*
 * onPointerOver lights the pad and leaves a mark that update reads and then clears, so the pad
 * goes dark on the first update with no hover call before it.
 */
#include "content/components/DemoPad.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"

namespace content {

using namespace engine;

void DemoPad::inspect(Inspector& out) const {
  out.field("presses", presses);
  out.field("lit", lit);
}

void DemoPad::onPointerOver() {
  bool held = engine().pointer().held;
  // Counts only the change from unlit to held, so a long hold is one press.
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
  overThisFrame = false;
}

void DemoPad::paint() {
  if (auto r = object().get<MeshRenderer>(); r && r->material) r->material->color = lit ? lightColor : baseColor;
}

}  // namespace content
