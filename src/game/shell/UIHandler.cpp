/*
 * Switches the screens, panels and selection marks of the interface on and off. Two local helpers
 * carry this: show sets one object, and select walks a list so that at most one entry stays
 * visible. The public methods mostly call them with fixed indices, so the order of creationPanels
 * and settingPanels has to agree with the numbers used here. What is showing is held by the scene
 * objects themselves; this class keeps no record of it, and a caller may repeat a call freely.
 */
#include "game/shell/UIHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Operations.h"
#include "engine/device/Services.h"
#include "game/creation/DataBase.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(UIHandler, LoadingAreaFinish);
POPIT_OPERATION(UIHandler, DeactivateThisPanel);
POPIT_OPERATION(UIHandler, ActivateStopRelaxing);
POPIT_OPERATION(UIHandler, ActivateStopAdventure);
POPIT_OPERATION(UIHandler, RateUsPanelActivation);
POPIT_OPERATION(UIHandler, OpenGuide);
POPIT_OPERATION(UIHandler, OpenRingGuide);
POPIT_OPERATION(UIHandler, OpenPopGuide);
POPIT_OPERATION(UIHandler, OpenNotices);

// Claimed in awake, so it is empty until the component has awakened.
engine::Ref<UIHandler> UIHandler::Instance;

namespace {

// An empty reference is skipped, so a panel that was not assigned simply does nothing.
void show(const engine::Ref<engine::Object>& o, bool on) {
  if (auto* obj = o.get()) obj->setActive(on);
}

// Walks the whole list: the entry at `index` shows, every other hides, so a
// value outside the list hides them all.
void select(const std::vector<engine::Ref<engine::Object>>& list, int index) {
  // The sign is tested before the cast, because -1 as a size_t would be a huge positive number.
  // With five entries, index 2 shows the third and hides the other four, while -1 or 5 shows none.
  for (size_t i = 0; i < list.size(); ++i) show(list[i], index >= 0 && static_cast<size_t>(index) == i);
}
}  // namespace

namespace {
// Instance is passed apart from the members because it is static and belongs to the class. The
// quoted names follow the members' spelling, including RataUsPanel.
const engine::FieldTable<UIHandler> fieldTable(
    {
        {"WelcomePanel", &UIHandler::WelcomePanel},
        {"CreatePopUI", &UIHandler::CreatePopUI},
        {"creationPanels", &UIHandler::creationPanels},
        {"settingPanels", &UIHandler::settingPanels},
        {"ForceBackPanel", &UIHandler::ForceBackPanel},
        {"AllMaterialsUIPressed", &UIHandler::AllMaterialsUIPressed},
        {"AllModelsUIPressed", &UIHandler::AllModelsUIPressed},
        {"PageSpriteUIPressed", &UIHandler::PageSpriteUIPressed},
        {"AllSoundSpritePressed", &UIHandler::AllSoundSpritePressed},
        {"MenuCanvas", &UIHandler::MenuCanvas},
        {"Gameplay", &UIHandler::Gameplay},
        {"StopRelaxing", &UIHandler::StopRelaxing},
        {"StopAdventure", &UIHandler::StopAdventure},
        {"ForceGoHomePanel", &UIHandler::ForceGoHomePanel},
        {"CompletedModelTitleText", &UIHandler::CompletedModelTitleText},
        {"GamePlaySoundBtn", &UIHandler::GamePlaySoundBtn},
        {"SoundOn", &UIHandler::SoundOn},
        {"SoundOff", &UIHandler::SoundOff},
        {"SaveButton", &UIHandler::SaveButton},
        {"LoadingArea", &UIHandler::LoadingArea},
        {"RataUsPanel", &UIHandler::RataUsPanel},
        {"GuideUI", &UIHandler::GuideUI},
        {"RingGuide", &UIHandler::RingGuide},
        {"PopGuide", &UIHandler::PopGuide},
    },
    {"Instance", &UIHandler::Instance});
}  // namespace

void UIHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void UIHandler::awake() {
  // The singleton is claimed before any panel is touched.
  claimSingleton(Instance);
  // Both are switched on at once; LoadingAreaFinish later hides only the loading area, which
  // leaves the welcome panel showing.
  show(LoadingArea, true);
  show(WelcomePanel, true);
}

// Swaps the menu for the play screen, and OffGamePlay swaps them back. Neither touches
// CreatePopUI.
void UIHandler::ActivateGamePlay() {
  show(MenuCanvas, false);
  show(Gameplay, true);
}

void UIHandler::OffGamePlay() {
  show(MenuCanvas, true);
  show(Gameplay, false);
}

void UIHandler::ActivateCreationUI() {
  show(MenuCanvas, false);
  show(CreatePopUI, true);
  // Selecting entry 0 here makes creation start on its first panel, whichever one was showing when
  // it was last closed.
  ActivatingCreationPanels(0);
}

void UIHandler::CloseCreationUI() {
  show(MenuCanvas, true);
  show(CreatePopUI, false);
}

void UIHandler::OpenLoadingPanel() { show(LoadingArea, true); }
void UIHandler::LoadingAreaFinish() { show(LoadingArea, false); }
void UIHandler::OpenWelcomePanel() { show(WelcomePanel, true); }

void UIHandler::ActivatingCreationPanels(int index) { select(creationPanels, index); }
void UIHandler::ActivatingSettingPanels(int index) { select(settingPanels, index); }

// Settings pages are a second level: creation panel 1 is chosen first, then page 0 of
// settingPanels. The ring and pop methods below change only the page and leave the creation panel
// as it is.
void UIHandler::ActivateSettingsUI() {
  ActivatingCreationPanels(1);
  ActivatingSettingPanels(0);
}
void UIHandler::ActivateFrontRingUI() { ActivatingSettingPanels(1); }
void UIHandler::ActivateBackRingUI() { ActivatingSettingPanels(2); }
void UIHandler::ActivateFrontPopUI() { ActivatingSettingPanels(3); }
void UIHandler::ActivateBackPopUI() { ActivatingSettingPanels(4); }
void UIHandler::ActivatePageSpriteSettings() { ActivatingCreationPanels(2); }
void UIHandler::ActivateSoundSettingsUI() { ActivatingCreationPanels(3); }
void UIHandler::ActivateNameSettingsUI() { ActivatingCreationPanels(4); }
void UIHandler::ActivateCompleteCreationPanel() { ActivatingCreationPanels(5); }

void UIHandler::ActivateStopRelaxing(bool val) { show(StopRelaxing, val); }
void UIHandler::ActivateStopAdventure(bool val) { show(StopAdventure, val); }
void UIHandler::OpenForceGoHomePanel() { show(ForceGoHomePanel, true); }
void UIHandler::ActivateForceBackPanel() { show(ForceBackPanel, true); }
void UIHandler::RateUsPanelActivation(bool val) { show(RataUsPanel, val); }
void UIHandler::DeactivateThisPanel(const engine::Ref<engine::Object>& panel) { show(panel, false); }

void UIHandler::OpenNotices() {
  auto& urls = engine().services().urls();
  // An empty address means there is nothing to open, so the press has no effect.
  if (std::string address = urls.noticesAddress(); !address.empty()) urls.open(address);
}

void UIHandler::MaterialPressedSelector(int val) { select(AllMaterialsUIPressed, val); }
void UIHandler::ModelPressedSelector(int val) { select(AllModelsUIPressed, val); }
void UIHandler::PageSpritePressedSelector(int val) { select(PageSpriteUIPressed, val); }
void UIHandler::SoundSpritePressedSelector(int val) { select(AllSoundSpritePressed, val); }

// Switches only the image component, so GuideUI itself stays active. Nothing happens when GuideUI
// is empty or has no image.
void UIHandler::setGuideBackdrop(bool on) {
  if (auto* guide = GuideUI.get())
    if (auto* backdrop = guide->get<engine::Image>()) backdrop->setEnabled(on);
}

void UIHandler::OpenGuide() {
  // A completed guide is hidden as well as not opened, so calling this again after completion also
  // clears a guide still on screen.
  if (DataBase::IsGuideCompleted()) {
    show(GuideUI, false);
    return;
  }
  show(GuideUI, true);
  setGuideBackdrop(true);
}

// Passing true leaves the backdrop as it was, normally on from OpenGuide; only false turns it off.
// PopGuide is hidden either way, so the two hints never show together after this call.
void UIHandler::OpenRingGuide(bool val) {
  show(RingGuide, val);
  if (!val) setGuideBackdrop(false);
  show(PopGuide, false);
}

void UIHandler::OpenPopGuide(bool val) {
  show(PopGuide, val);
  // Unlike the ring step, this one drives the backdrop in both directions.
  setGuideBackdrop(val);
  show(RingGuide, false);
}

// Changes the picture only; it neither reads nor writes the sound switch.
void UIHandler::SoundOnOffCheck(bool val) {
  if (auto* img = GamePlaySoundBtn.get()) img->sprite = val ? SoundOn : SoundOff;
}

void UIHandler::InteractableCheck(bool val) {
  if (auto* b = SaveButton.get()) b->interactable = val;
}

}  // namespace game
