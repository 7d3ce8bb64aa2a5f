/*
 * Exposes the raised and pressed front bubble renderers to the engine's inspector.
 */
#include "game/toy/BubbleAndPressedFrontGetter.h"

#include "engine/core/Inspect.h"

namespace game {

void BubbleAndPressedFrontGetter::inspect(engine::Inspector& out) const {
  out.field("BubbleFront", BubbleFront);
  out.field("BubbleFrontPressed", BubbleFrontPressed);
}

}  // namespace game
