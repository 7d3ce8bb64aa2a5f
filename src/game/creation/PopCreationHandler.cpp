/*
 * Drives the making of a toy step by step, from shape to saved result. Each step method records
 * its number in creationIndex, may turn the toy and set its paint mode, then opens the matching
 * screen. The pick methods read creationIndex to decide whether a choice also changes the toy at
 * once. The toy is replaced whenever a shape is chosen, so later calls look it up through
 * all_creating_pops and skip the toy's part when there is none.
 */
#include "game/creation/PopCreationHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "game/creation/DataBase.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/MaterialHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(PopCreationHandler, ActivateCreatePopUI);
POPIT_OPERATION(PopCreationHandler, ActivatingCurrentPopModel);
POPIT_OPERATION(PopCreationHandler, ForceGoHomeConfirmation);
POPIT_OPERATION(PopCreationHandler, ForcelyGoToHome);
POPIT_OPERATION(PopCreationHandler, GoBackWarning);
POPIT_OPERATION(PopCreationHandler, GoBackToModeSelection);
POPIT_OPERATION(PopCreationHandler, GoToModelSettings);
POPIT_OPERATION(PopCreationHandler, GoToFrontRingSelection);
POPIT_OPERATION(PopCreationHandler, GoToBackRingSelection);
POPIT_OPERATION(PopCreationHandler, GoToFrontPopSelection);
POPIT_OPERATION(PopCreationHandler, GoToBackPopSelection);
POPIT_OPERATION(PopCreationHandler, ActivatingPageBgSettings);
POPIT_OPERATION(PopCreationHandler, GoToSoundSettings);
POPIT_OPERATION(PopCreationHandler, GoToNameSettings);
POPIT_OPERATION(PopCreationHandler, GoBackToModelBgSelection);
POPIT_OPERATION(PopCreationHandler, GoBackToFrontRingSelection);
POPIT_OPERATION(PopCreationHandler, GoBackFromPageSettings);
POPIT_OPERATION(PopCreationHandler, GoBackToPageSettings);
POPIT_OPERATION(PopCreationHandler, MaterialButtonClick);
POPIT_OPERATION(PopCreationHandler, SpriteButtonClick);
POPIT_OPERATION(PopCreationHandler, SoundButtonClick);
POPIT_OPERATION(PopCreationHandler, EnterName);
POPIT_OPERATION(PopCreationHandler, SavingCompletePop);
POPIT_OPERATION(PopCreationHandler, OpenGamePlayFromCreation);

namespace {
UIHandler* ui() { return UIHandler::Instance.get(); }

void buttonSound() {
  if (auto* s = SoundHandler::Instance.get()) s->PlayBtnSound();
}

std::shared_ptr<engine::Sprite> currentPageSprite() {
  auto* catalogue = MaterialHandler::Instance.get();
  return catalogue ? catalogue->GetCurrentPageSprite() : nullptr;
}
}  // namespace

namespace {
const engine::FieldTable<PopCreationHandler> fieldTable = {
    {"PopModels", &PopCreationHandler::PopModels},
    {"CreationPageSprite", &PopCreationHandler::CreationPageSprite},
    {"name_field", &PopCreationHandler::name_field},
    {"newAnimForRotation", &PopCreationHandler::newAnimForRotation},
    {"selectedModelForCreation", &PopCreationHandler::selectedModelForCreation},
    {"all_creating_pops", &PopCreationHandler::all_creating_pops},
    {"creationIndex", &PopCreationHandler::creationIndex},
    {"ModelClonningArea", &PopCreationHandler::ModelClonningArea},
};
}  // namespace

void PopCreationHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void PopCreationHandler::onEnable() {
  // The toy goes under the creation screen, so hiding the screen hides it too.
  if (auto* u = ui()) ModelClonningArea = u->CreatePopUI;
}

// Leaves both toy references as they are; ActivatingCurrentPopModel resets them before it makes a
// new toy.
void PopCreationHandler::destroyToy() {
  if (auto* toy = selectedModelForCreation.get()) engine().destroy(toy);
}

// The steps pass 1 for front rings, 2 for back rings, 3 for front bubbles, 4 for back bubbles, and
// 0 when neither rings nor bubbles are being painted.
void PopCreationHandler::mode(int m) {
  if (auto* t = all_creating_pops.get()) t->SettingCurrentStatus(m);
}

void PopCreationHandler::toBack() {
  if (auto* t = all_creating_pops.get()) t->RotateToBack();
}

void PopCreationHandler::toFront() {
  if (auto* t = all_creating_pops.get()) t->RotateToFront();
}

// ---- entering, shape and leaving ----

void PopCreationHandler::ActivateCreatePopUI() {
  ActivatingCurrentPopModel(0);
  if (auto* u = ui()) u->ActivateCreationUI();
}

void PopCreationHandler::ActivatingCurrentPopModel(int val) {
  // The old toy goes and both references are cleared before anything can fail, so after a failure
  // the later steps find no toy instead of the previous one.
  destroyToy();
  selectedModelForCreation.reset();
  all_creating_pops.reset();
  // The screen controller may have woken after this component was enabled.
  if (!ModelClonningArea) onEnable();
  // The area and the range are checked before PopModels is indexed. With five shapes, 4 is made,
  // while 5 and -1 are only logged.
  engine::Object* area = ModelClonningArea.get();
  if (!area) {
    engine::debugLog("PopCreationHandler: no place for the toy under creation (the creation screen is missing)");
  } else if (val < 0 || size_t(val) >= PopModels.size()) {
    engine::debugLog("PopCreationHandler: there is no shape " + std::to_string(val));
  } else if (auto* toy = engine::instantiate(PopModels[size_t(val)], *area)) {
    selectedModelForCreation = toy->ref();
    all_creating_pops = engine::refOf(toy->get<AllCreatingPops>());
  }
  // Runs even when no toy was made, so the selector follows the button pressed.
  if (auto* u = ui()) u->ModelPressedSelector(val);
  if (auto* t = all_creating_pops.get()) {
    t->PopPageIndex = 0;
    t->PopSoundIndex = 0;
  }
  // The last background picked in this run, though the new toy's own is 0.
  if (auto* img = CreationPageSprite.get()) img->sprite = currentPageSprite();
  buttonSound();
}

void PopCreationHandler::ForceGoHomeConfirmation() {
  if (auto* u = ui()) u->OpenForceGoHomePanel();
}

// Nothing is saved on this way out: the toy is destroyed as it stands.
void PopCreationHandler::ForcelyGoToHome() {
  destroyToy();
  if (auto* u = ui()) u->CloseCreationUI();
}

void PopCreationHandler::GoBackWarning() {
  if (auto* u = ui()) u->ActivateForceBackPanel();
}

void PopCreationHandler::GoBackToModeSelection() {
  // Back to step 0 with a fresh toy of shape 0, so the work done on the previous toy is dropped.
  creationIndex = 0;
  ActivatingCurrentPopModel(0);
  if (auto* u = ui()) u->ActivateCreationUI();
}

// ---- steps ----

void PopCreationHandler::GoToModelSettings() {
  // While this is 1, a material pick is applied to the toy's body at once.
  creationIndex = 1;
  if (auto* u = ui()) u->ActivateSettingsUI();
}

void PopCreationHandler::GoToFrontRingSelection() {
  creationIndex = 2;
  mode(1);
  if (auto* u = ui()) {
    u->ActivateFrontRingUI();
    u->OpenGuide();
    u->OpenRingGuide(true);
  }
}

void PopCreationHandler::GoToBackRingSelection() {
  creationIndex = 3;
  toBack();
  mode(2);
  if (auto* u = ui()) u->ActivateBackRingUI();
}

void PopCreationHandler::GoToFrontPopSelection() {
  creationIndex = 4;
  // The back ring step left the toy turned round, so it is turned to the front before the front
  // bubbles are painted.
  toFront();
  mode(3);
  if (auto* u = ui()) {
    u->ActivateFrontPopUI();
    u->OpenPopGuide(true);
  }
}

void PopCreationHandler::GoToBackPopSelection() {
  creationIndex = 5;
  toBack();
  mode(4);
  if (auto* u = ui()) u->ActivateBackPopUI();
}

void PopCreationHandler::ActivatingPageBgSettings() {
  toFront();
  creationIndex = 6;
  mode(0);
  if (auto* u = ui()) u->ActivatePageSpriteSettings();
}

void PopCreationHandler::GoToSoundSettings() {
  creationIndex = 7;
  if (auto* u = ui()) u->ActivateSoundSettingsUI();
}

void PopCreationHandler::GoToNameSettings() {
  creationIndex = 8;
  // Run on entry so the save button and the toy's name match the field before the player types
  // anything.
  EnterName();
  if (auto* u = ui()) u->ActivateNameSettingsUI();
}

void PopCreationHandler::GoBackToModelBgSelection() {
  creationIndex = 1;
  // Ends ring painting, which the front ring step had switched on with mode 1.
  mode(0);
  if (auto* u = ui()) u->ActivateSettingsUI();
}

void PopCreationHandler::GoBackToFrontRingSelection() {
  creationIndex = 2;
  toFront();
  mode(1);
  if (auto* u = ui()) u->ActivateFrontRingUI();
}

void PopCreationHandler::GoBackFromPageSettings() {
  // The settings panel comes back first; the back bubble page goes over it.
  creationIndex = 1;
  if (auto* u = ui()) u->ActivateSettingsUI();
  // This sets creationIndex to 5, replacing the 1 set above, and turns the toy to its back again.
  GoToBackPopSelection();
}

void PopCreationHandler::GoBackToPageSettings() {
  // No turn is needed here: the sound and name steps leave the toy on the side that the page step
  // chose.
  creationIndex = 6;
  mode(0);
  if (auto* u = ui()) u->ActivatePageSpriteSettings();
}

// ---- picks ----

void PopCreationHandler::MaterialButtonClick(int index) {
  // Shared with PartSetter, which records this same index in a slot when a part is painted.
  MaterialHandler::material_index = index;
  // Buttons count from 1 and the selector from 0: button 3 stores 3 above but selects 2 here.
  if (auto* u = ui()) u->MaterialPressedSelector(index - 1);
  // Only the body step applies the material straight away. In the ring and bubble steps the pick
  // waits until the held pointer passes over a part.
  if (creationIndex == 1)
    if (auto* t = all_creating_pops.get()) t->SettingCurrentModelBg();
  buttonSound();
}

void PopCreationHandler::SpriteButtonClick(int index) {
  MaterialHandler::page_sprite_index = index;
  if (auto* u = ui()) u->PageSpritePressedSelector(index);
  // Outside step 6 the index and the highlight still change, but the shown background and the
  // toy's own page index do not.
  if (creationIndex == 6) {
    if (auto* img = CreationPageSprite.get()) img->sprite = currentPageSprite();
    if (auto* t = all_creating_pops.get()) t->PopPageIndex = index;
  }
  buttonSound();
}

void PopCreationHandler::SoundButtonClick(int index) {
  // Unlike the material and background picks, this one does not play the button sound.
  SoundHandler::sound_index = index;
  if (auto* u = ui()) u->SoundSpritePressedSelector(index);
  if (creationIndex == 7)
    if (auto* t = all_creating_pops.get()) t->SettingCurrentAudio();
}

void PopCreationHandler::EnterName() {
  // A missing input field counts as an empty name, which turns the save button off.
  std::string text = name_field ? name_field->text() : std::string();
  // Spaces count: only a truly empty name keeps the save button off.
  if (auto* u = ui()) u->InteractableCheck(!text.empty());
  if (auto* t = all_creating_pops.get()) t->PopName = text;
}

// ---- saving and after ----

void PopCreationHandler::SavingCompletePop() {
  auto* toy = all_creating_pops.get();
  // With no toy, saved is false and the save is not tried; the player then hears the button sound
  // but gets no toast, since that needs a toy.
  bool saved = toy && toy->SaveToDataBase();
  buttonSound();
  // A save the store did not keep must not look like one: stay on the name
  // step with the toy as it is, say so, and let the player tap Save again.
  if (saved)
    OpenThisModelToPlayPanel();
  else if (toy)
    engine::showToast(engine(), engine::tr("Your toy could not be saved. Tap Save to try again."), 5.0f);
}

void PopCreationHandler::OpenThisModelToPlayPanel() {
  auto* u = ui();
  // The title takes the name before the next line empties the field; in the other order it would
  // be blank.
  if (u && u->CompletedModelTitleText) u->CompletedModelTitleText->text = name_field ? name_field->text() : "";
  if (auto* field = name_field.get()) field->setText("");
  if (u) u->ActivateCompleteCreationPanel();
  if (auto* s = SoundHandler::Instance.get()) s->PlayCompleteSound();
  // The saved toy shows off on a turntable; with reduced motion it shows its front, still.
  if (auto* t = all_creating_pops.get())
    if (auto* a = t->anim.get()) {
      // Reduced motion keeps the current controller and only fires a trigger on it; otherwise the
      // whole controller is swapped for the rotating one.
      if (ComfortSettings::reducedMotion())
        a->setTrigger("SnapToFront");
      else
        a->setController(newAnimForRotation);
    }
}

void PopCreationHandler::OpenGamePlayFromCreation() {
  destroyToy();
  if (auto* u = ui()) u->CloseCreationUI();
  // Model indexes start at 0, so a current number of 3 plays index 2. The designer's toy is
  // already destroyed and its screen closed by then.
  if (auto* play = PopsGameHandler::Instance.get()) play->PlayMyPopModel(DataBase::GetCurrentPopNumber() - 1);
  buttonSound();
}

}  // namespace game
