/*
 * Adds up frame time to fill the bar, then calls LoadGameScene once.
 */
#include "content/components/LoadingCover.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"

namespace content {

void LoadingCover::inspect(engine::Inspector& out) const { out.field("seconds", seconds); }

void LoadingCover::update() {
  if (done) return;
  elapsed += engine().time().deltaTime;
  // At 0.4 of 0.8 seconds the bar stands at half its maxValue; min keeps a long frame from
  // overfilling it.
  if (auto* b = bar.get()) b->value = std::min(1.0f, elapsed / seconds) * b->maxValue;
  if (elapsed >= seconds) {
    done = true;
    if (auto* l = loading.get()) l->LoadGameScene();
  }
}

}  // namespace content
