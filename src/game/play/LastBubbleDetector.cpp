/*
 * Passes a held pointer over a bubble on to LastBubbleGameHandler by index; a pointer that is not
 * held is ignored.
 */
#include "game/play/LastBubbleDetector.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "game/play/LastBubbleGameHandler.h"

namespace game {

void LastBubbleDetector::inspect(engine::Inspector& out) const { out.field("bubble_index", bubble_index); }

void LastBubbleDetector::onPointerOver() {
  if (!engine().eventPointer().held) return;
  if (auto* game = LastBubbleGameHandler::Instance.get()) game->PlayerPops(bubble_index);
}

}  // namespace game
