/*
 * Ties a menu button to one toy: each enabling finds the button and leaves it with a single click
 * listener, which asks PopsGameHandler to play the toy at model_index. Without a button or a
 * PopsGameHandler it only logs.
 */
#include "game/play/DefaultButtonPressed.h"

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "game/play/PopsGameHandler.h"

namespace game {

namespace {
const engine::FieldTable<DefaultButtonPressed> fieldTable = {
    {"model_index", &DefaultButtonPressed::model_index},
    {"this_button", &DefaultButtonPressed::this_button},
};
}  // namespace

void DefaultButtonPressed::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void DefaultButtonPressed::onEnable() {
  if (!this_button) this_button = engine::refOf(object().get<engine::Button>());
  auto* button = this_button.get();
  if (!button) {
    engine::debugLog("DefaultButtonPressed on " + object().path() + ": no button to serve");
    return;
  }
  // Enabled again and again, the button still carries one such listener.
  button->onClick.removeAllListeners();
  // The component is looked up at the click, so model_index is read then, and a component that is
  // gone does nothing.
  auto self = refAs<DefaultButtonPressed>();
  button->onClick.addListener("DefaultButtonPressed.ModelToPlay", [self] {
    if (auto* d = self.get()) d->ModelToPlay();
  });
}

void DefaultButtonPressed::ModelToPlay() {
  auto* pops = PopsGameHandler::Instance.get();
  if (!pops) {
    engine::debugLog("DefaultButtonPressed: no PopsGameHandler to play toy " + std::to_string(model_index));
    return;
  }
  pops->PlayDefaultModel(model_index);
}

}  // namespace game
