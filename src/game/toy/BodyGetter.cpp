/*
 * Exposes the toy's Body renderer reference to the engine's inspector through a one-entry field
 * table.
 */
#include "game/toy/BodyGetter.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<BodyGetter> fieldTable = {
    {"Body", &BodyGetter::Body},
};
}  // namespace

void BodyGetter::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace game
