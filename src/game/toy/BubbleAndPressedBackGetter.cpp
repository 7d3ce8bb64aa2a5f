/*
 * Exposes the raised and pressed back bubble renderers to the engine's inspector.
 */
#include "game/toy/BubbleAndPressedBackGetter.h"

#include "engine/core/Inspect.h"

namespace game {

void BubbleAndPressedBackGetter::inspect(engine::Inspector& out) const {
  out.field("BubbleBack", BubbleBack);
  out.field("BubbleBackPressed", BubbleBackPressed);
}

}  // namespace game
