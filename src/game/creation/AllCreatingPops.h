#pragma once
// The root of the toy under creation: its slots, body, background, pop
// sound and name; which part colliders take the pointer; the turn between
// front and back; and the save into the store.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Animator.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Render.h"
#include "game/creation/CreatePop.h"

namespace game {

class AllCreatingPops : public engine::Component {
 public:
  POPIT_COMPONENT(AllCreatingPops)
  void inspect(engine::Inspector& out) const override;
  void start() override;

  // Collider mode: 1 front rings, 2 back rings, 3 front bubbles, 4 back
  // bubbles; anything else switches every part collider off.
  void SettingCurrentStatus(int val);
  void RotateToBack();
  void RotateToFront();
  void SettingCurrentModelBg();
  void TypingName(const std::string& val);
  void SettingCurrentAudio();
  // Stores the toy under the next saved pop-it number, whole or not at all;
  // false (with a log line) when the store could not keep it.
  bool SaveToDataBase();

  int32_t model_number = 0;
  std::vector<engine::Ref<CreatePop>> creatingPops;
  engine::Ref<engine::MeshRenderer> mesh_bg_render;
  int32_t PopBgIndex = 0;
  int32_t PopPageIndex = 0;
  int32_t PopSoundIndex = 0;
  std::string PopName;
  std::string PopBgFilePath;
  std::string PopAudioFilePath;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::AudioSource> audio_source;

 private:
  void ActivatingCollidersStatus(int index);
  void SavingFrontRings();
  void SavingBackRings();
  void SavingBubbleFront();
  void SavingBubbleBack();
};

}  // namespace game
