/*
 * Lists the two back-bubble renderer arrays in a field table, through which inspect reports them
 * under their member names to the inspector.
 */
#include "game/toy/BubbleAndPressedBackGetter.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<BubbleAndPressedBackGetter> fieldTable = {
    {"BubbleBack", &BubbleAndPressedBackGetter::BubbleBack},
    {"BubbleBackPressed", &BubbleAndPressedBackGetter::BubbleBackPressed},
};
}  // namespace

void BubbleAndPressedBackGetter::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace game
