/*
 * Adds up frame time, shows it as a share of the bar, and calls LoadGameScene once when the total
 * reaches `seconds`.
 */
#include "content/components/LoadingCover.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace content {

namespace {
const engine::FieldTable<LoadingCover> fieldTable = {
    {"seconds", &LoadingCover::seconds},
};
}  // namespace

void LoadingCover::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void LoadingCover::update() {
  if (done) return;
  elapsed += engine().time().deltaTime;
  engine().keepAwake();
  // Capped at 1, so a late frame (0.9 of 0.8 seconds) still ends at maxValue.
  if (auto* b = bar.get()) b->value = std::min(1.0f, elapsed / seconds) * b->maxValue;
  if (elapsed >= seconds) {
    done = true;
    if (auto* l = loading.get()) l->LoadGameScene();
  }
}

}  // namespace content
