/*
 * Reports the renderer list, in slot order, as one inspector field.
 */
#include "game/toy/RingBackGetter.h"

#include "engine/core/Inspect.h"

namespace game {

void RingBackGetter::inspect(engine::Inspector& out) const { out.field("RingBacks", RingBacks); }

}  // namespace game
