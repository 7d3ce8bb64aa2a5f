/*
 * Wires the two buttons of a gallery entry each time the component is enabled: one plays the saved
 * toy at model_index, the other deletes it. A delete is checked by reading the store back. Only
 * then is the entry's object destroyed; otherwise it stays and a toast tells the player.
 */
#include "game/creation/MyPopItButton.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "game/creation/DataBase.h"
#include "game/play/PopsGameHandler.h"

namespace game {

namespace {
const engine::FieldTable<MyPopItButton> fieldTable = {
    {"model_index", &MyPopItButton::model_index}, {"this_button", &MyPopItButton::this_button},
    {"CrossButton", &MyPopItButton::CrossButton}, {"ModelText", &MyPopItButton::ModelText},
    {"BgImage", &MyPopItButton::BgImage},
};
}  // namespace

void MyPopItButton::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void MyPopItButton::onEnable() {
  if (!this_button) this_button = engine::refOf(object().get<engine::Button>());
  auto self = refAs<MyPopItButton>();
  if (auto* b = this_button.get()) {
    // Enabling can happen more than once, so old listeners go first; without this a second enable
    // would make one tap act twice.
    b->onClick.removeAllListeners();
    // The lambda holds a reference rather than this, so a click after the component is gone does
    // nothing.
    b->onClick.addListener("MyPopItButton.ModelToPlay", [self] {
      if (auto* s = self.get()) s->ModelToPlay();
    });
  }
  if (auto* b = CrossButton.get()) {
    b->onClick.removeAllListeners();
    b->onClick.addListener("MyPopItButton.DeleteThisModel", [self] {
      if (auto* s = self.get()) s->DeleteThisModel();
    });
  }
}

void MyPopItButton::ModelToPlay() {
  if (auto* play = PopsGameHandler::Instance.get()) play->PlayMyPopModel(model_index);
}

void MyPopItButton::DeleteThisModel() {
  DataBase::DeleteSavedPopModel(model_index);
  // A store that takes no writes keeps the toy: so does the gallery, or it
  // would come back at the next start as if the delete had been forgotten.
  if (DataBase::GetPopModel(model_index) != DataBase::DeletedModel) {
    engine::showToast(engine(), engine::tr("This toy could not be deleted."), 5.0f);
    return;
  }
  engine().destroy(&object());
}

}  // namespace game
