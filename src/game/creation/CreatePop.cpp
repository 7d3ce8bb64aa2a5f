/*
 * Lists the slot's part indices and colliders by name, so that inspect can hand them to an engine
 * inspector.
 */
#include "game/creation/CreatePop.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
// Each name is paired with a member pointer, so one table serves every CreatePop instance.
const engine::FieldTable<CreatePop> fieldTable = {
    {"FrontRingIndex", &CreatePop::FrontRingIndex},
    {"FrontBubbleIndex", &CreatePop::FrontBubbleIndex},
    {"BackRingIndex", &CreatePop::BackRingIndex},
    {"BackBubbleIndex", &CreatePop::BackBubbleIndex},
    {"FrontRingCollider", &CreatePop::FrontRingCollider},
    {"BackRingCollider", &CreatePop::BackRingCollider},
    {"FrontBubbleCollider", &CreatePop::FrontBubbleCollider},
    {"BackBubbleCollider", &CreatePop::BackBubbleCollider},
};
}  // namespace

void CreatePop::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

}  // namespace game
