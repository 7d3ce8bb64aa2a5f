/*
 * Activates the referenced button object when called, and does nothing while that reference is
 * empty.
 */
#include "game/shell/Loading.h"

#include "engine/core/Inspect.h"

namespace game {

void Loading::inspect(engine::Inspector& out) const { out.field("LoadingFinshButton", LoadingFinshButton); }

void Loading::LoadGameScene() {
  if (auto* button = LoadingFinshButton.get()) button->setActive(true);
}

}  // namespace game
