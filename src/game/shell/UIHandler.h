#pragma once
// The screen and panel controller: shows and hides the menu, play and
// creation screens, their panels and pages, the selection highlights, the
// painting guide, the sound button picture and the save button. It decides
// nothing itself; its callers say when a screen changes.
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace game {

class UIHandler : public engine::Component {
 public:
  POPIT_COMPONENT(UIHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  // Screens.
  void ActivateGamePlay();
  void OffGamePlay();
  void ActivateCreationUI();
  void CloseCreationUI();
  void OpenLoadingPanel();
  void LoadingAreaFinish();
  void OpenWelcomePanel();

  // Creation panels and settings pages.
  void ActivateSettingsUI();
  void ActivateFrontRingUI();
  void ActivateBackRingUI();
  void ActivateFrontPopUI();
  void ActivateBackPopUI();
  void ActivatePageSpriteSettings();
  void ActivateSoundSettingsUI();
  void ActivateNameSettingsUI();
  void ActivateCompleteCreationPanel();

  // Confirmations, warnings and prompts.
  void ActivateStopRelaxing(bool val);
  void ActivateStopAdventure(bool val);
  void OpenForceGoHomePanel();
  void ActivateForceBackPanel();
  void RateUsPanelActivation(bool val);
  void DeactivateThisPanel(const engine::Ref<engine::Object>& panel);
  // The welcome card's link to the licences and notices.
  void OpenNotices();

  // Selection highlights: the mark at `val` shows, every other hides.
  void MaterialPressedSelector(int val);
  void ModelPressedSelector(int val);
  void PageSpritePressedSelector(int val);
  void SoundSpritePressedSelector(int val);

  // Guide, sound button and save button.
  void OpenGuide();
  void OpenRingGuide(bool val);
  void OpenPopGuide(bool val);
  void SoundOnOffCheck(bool val);
  void InteractableCheck(bool val);

  engine::Ref<engine::Object> WelcomePanel;
  engine::Ref<engine::Object> CreatePopUI;
  std::vector<engine::Ref<engine::Object>> creationPanels;
  std::vector<engine::Ref<engine::Object>> settingPanels;
  engine::Ref<engine::Object> ForceBackPanel;
  static engine::Ref<UIHandler> Instance;
  std::vector<engine::Ref<engine::Object>> AllMaterialsUIPressed;
  std::vector<engine::Ref<engine::Object>> AllModelsUIPressed;
  std::vector<engine::Ref<engine::Object>> PageSpriteUIPressed;
  std::vector<engine::Ref<engine::Object>> AllSoundSpritePressed;
  engine::Ref<engine::Object> MenuCanvas;
  engine::Ref<engine::Object> Gameplay;
  engine::Ref<engine::Object> StopRelaxing;
  engine::Ref<engine::Object> StopAdventure;
  engine::Ref<engine::Object> ForceGoHomePanel;
  engine::Ref<engine::Text> CompletedModelTitleText;
  engine::Ref<engine::Image> GamePlaySoundBtn;
  std::shared_ptr<engine::Sprite> SoundOn;
  std::shared_ptr<engine::Sprite> SoundOff;
  engine::Ref<engine::Button> SaveButton;
  engine::Ref<engine::Object> LoadingArea;
  engine::Ref<engine::Object> RataUsPanel;
  engine::Ref<engine::Object> GuideUI;
  engine::Ref<engine::Object> RingGuide;
  engine::Ref<engine::Object> PopGuide;

 private:
  void ActivatingCreationPanels(int index);
  void ActivatingSettingPanels(int index);
  // The guide's backdrop: the image on GuideUI.
  void setGuideBackdrop(bool on);
};

}  // namespace game
