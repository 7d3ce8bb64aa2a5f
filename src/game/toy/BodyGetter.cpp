/*
 * Exposes the toy's body renderer reference to the engine's inspector.
 */
#include "game/toy/BodyGetter.h"

#include "engine/core/Inspect.h"

namespace game {

void BodyGetter::inspect(engine::Inspector& out) const { out.field("Body", Body); }

}  // namespace game
