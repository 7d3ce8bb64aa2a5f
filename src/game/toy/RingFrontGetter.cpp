/*
 * Passes the RingFronts list to an inspector through a one-entry field table; nothing here fills
 * it.
 */
#include "game/toy/RingFrontGetter.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<RingFrontGetter> fieldTable = {
    {"RingFronts", &RingFrontGetter::RingFronts},
};
}  // namespace

void RingFrontGetter::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace game
