/*
 * Defines the counter, zero at start, and registers it by name with a reader and a zeroing reset.
 */
#include "game/toy/PopCountHandler.h"

#include "engine/core/Statics.h"

namespace game {

int32_t PopCountHandler::popCount = 0;

namespace {
engine::RegisterStatic popCountField(
    "PopCountHandler.popCount", [] { return PopCountHandler::popCount; }, [] { PopCountHandler::popCount = 0; });
}  // namespace

}  // namespace game
