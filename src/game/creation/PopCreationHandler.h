#pragma once
// The designer: the steps through which the player makes a toy (shape,
// body, rings and bubbles front and back, background, pop sound, name),
// the picks inside each step, the save and the completion panel.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Template.h"
#include "engine/scene/Animator.h"
#include "engine/scene/UI.h"
#include "game/creation/AllCreatingPops.h"

namespace game {

class PopCreationHandler : public engine::Component {
 public:
  POPIT_COMPONENT(PopCreationHandler)
  void inspect(engine::Inspector& out) const override;
  void onEnable() override;

  // Entering, shape and leaving.
  void ActivateCreatePopUI();
  void ActivatingCurrentPopModel(int val);
  void ForceGoHomeConfirmation();
  void ForcelyGoToHome();
  void GoBackWarning();
  void GoBackToModeSelection();

  // Steps forward and back.
  void GoToModelSettings();
  void GoToFrontRingSelection();
  void GoToBackRingSelection();
  void GoToFrontPopSelection();
  void GoToBackPopSelection();
  void ActivatingPageBgSettings();
  void GoToSoundSettings();
  void GoToNameSettings();
  void GoBackToModelBgSelection();
  void GoBackToFrontRingSelection();
  void GoBackFromPageSettings();
  void GoBackToPageSettings();

  // Picks inside a step. Material buttons are numbered from 1.
  void MaterialButtonClick(int index);
  void SpriteButtonClick(int index);
  void SoundButtonClick(int index);
  void EnterName();

  // Saving and after.
  void SavingCompletePop();
  void OpenGamePlayFromCreation();

  std::vector<std::shared_ptr<engine::Template>> PopModels;
  engine::Ref<engine::Image> CreationPageSprite;
  engine::Ref<engine::InputField> name_field;
  std::shared_ptr<engine::AnimController> newAnimForRotation;
  engine::Ref<engine::Object> selectedModelForCreation;
  engine::Ref<AllCreatingPops> all_creating_pops;
  int creationIndex = 0;
  engine::Ref<engine::Object> ModelClonningArea;

 private:
  void OpenThisModelToPlayPanel();
  void destroyToy();
  void mode(int m);
  void toBack();
  void toFront();
};

}  // namespace game
