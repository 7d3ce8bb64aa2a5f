/*
 * Lets a held pointer pop bubbles by passing over them: a pointer that is not held is ignored,
 * otherwise bubble_index goes to LastBubbleGameHandler, if there is one.
 */
#include "game/play/LastBubbleDetector.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/play/LastBubbleGameHandler.h"

namespace game {

namespace {
const engine::FieldTable<LastBubbleDetector> fieldTable = {
    {"bubble_index", &LastBubbleDetector::bubble_index},
};
}  // namespace

void LastBubbleDetector::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void LastBubbleDetector::onPointerOver() {
  if (!engine().eventPointer().held) return;
  if (auto* game = LastBubbleGameHandler::Instance.get()) game->PlayerPops(bubble_index);
}

}  // namespace game
