#include "game/toy/PopCountHandler.h"

#include "engine/core/Fields.h"

namespace game {

int32_t PopCountHandler::popCount = 0;

// Its inspect() is the base's empty one: the counter is reset and printed
// by `statics` only.
namespace {
const engine::FieldTable<PopCountHandler> fieldTable = {
    {"popCount", &PopCountHandler::popCount},
};
}  // namespace

}  // namespace game
