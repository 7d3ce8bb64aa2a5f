/*
 * Reports the RingBacks list to an inspector through a one-entry field table, without changing it.
 */
#include "game/toy/RingBackGetter.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<RingBackGetter> fieldTable = {
    {"RingBacks", &RingBackGetter::RingBacks},
};
}  // namespace

void RingBackGetter::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace game
