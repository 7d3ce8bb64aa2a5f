/*
 * Lists the two front-bubble renderer arrays in a field table, through which inspect reports them
 * under their member names to the inspector.
 */
#include "game/toy/BubbleAndPressedFrontGetter.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<BubbleAndPressedFrontGetter> fieldTable = {
    {"BubbleFront", &BubbleAndPressedFrontGetter::BubbleFront},
    {"BubbleFrontPressed", &BubbleAndPressedFrontGetter::BubbleFrontPressed},
};
}  // namespace

void BubbleAndPressedFrontGetter::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace game
