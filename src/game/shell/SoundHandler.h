#pragma once
// The sound controller: four sources (clicks, pops, music, jingles), their
// clips, the built-in sound list, the current pop clip, and the player's
// persistent sound switch that mutes the four sources.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/scene/Audio.h"

namespace game {

class SoundHandler : public engine::Component {
 public:
  POPIT_COMPONENT(SoundHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<SoundHandler> Instance;

  std::shared_ptr<engine::AudioClip> GetCurrentAudio();
  std::shared_ptr<engine::AudioClip> GetCurrentAudio(int32_t custom_index);
  void SetMusicClip(int32_t index);
  void PlayBgMusic();
  void StopBgMusic();
  void SetPopSound(int32_t index);
  void SetCustomPopSound(std::shared_ptr<engine::AudioClip> custom_clip);
  void SetDefaultPopSound();
  // One-shots: each call sounds on top of what the source still plays.
  void PlayPopSound();
  void PlayBtnSound();
  // Jingles: each replaces the one before and plays from the start.
  void PlayCompleteSound();
  void PlayGameOverSound();

  // The sound switch, kept in the preference store ("MUSIC_"). Writing it
  // stores the value, updates the sound button and mutes or unmutes.
  static bool isSoundOn();
  static void isSoundOn(bool value);
  void SetSoundOn(bool status);

  std::vector<std::shared_ptr<engine::AudioClip>> all_sound_list;
  static int32_t sound_index;
  engine::Ref<engine::AudioSource> BtnSource;
  engine::Ref<engine::AudioSource> PopSource;
  engine::Ref<engine::AudioSource> BgMusicSource;
  engine::Ref<engine::AudioSource> CreatedSuccessSource;
  std::shared_ptr<engine::AudioClip> PopClip;
  std::shared_ptr<engine::AudioClip> BtnClip;
  std::shared_ptr<engine::AudioClip> CompleteClip;
  std::shared_ptr<engine::AudioClip> GameOverClip;
  std::shared_ptr<engine::AudioClip> PopDefaultClip;

 private:
  // The clip at a sound index, or nothing (with a log line) outside the list:
  // indices can come from the store, which holds whatever was written.
  std::shared_ptr<engine::AudioClip> soundAt(int32_t index, const char* operation);
};

}  // namespace game
