/*
 * LoadGameScene loads no scene: it only activates the object in LoadingFinshButton, and does
 * nothing if that reference is empty.
 */
#include "game/shell/Loading.h"

#include "engine/core/Fields.h"

namespace game {

namespace {
const engine::FieldTable<Loading> fieldTable = {
    {"LoadingFinshButton", &Loading::LoadingFinshButton},
};
}  // namespace

void Loading::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void Loading::LoadGameScene() {
  if (auto* button = LoadingFinshButton.get()) button->setActive(true);
}

}  // namespace game
