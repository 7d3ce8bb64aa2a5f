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
  // A bubble's pop: `size` is the bubble's width in toy units (0 when not
  // known), `pushedBack` a push from the back, which a tray gives softer.
  void PlayPopSound(float size, bool pushedBack);
  // The loudness and pitch of such a pop: deeper for a bigger bubble, and
  // each a little off the one before, as no two presses of a finger match.
  engine::Voice PopVoice(float size, bool pushedBack);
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
  // Other takes of a pop clip: while that clip is the pop sound, each press
  // sounds one of its takes, never the one the press before it did.
  struct PopTakes {
    std::shared_ptr<engine::AudioClip> clip;
    std::vector<std::shared_ptr<engine::AudioClip>> takes;
  };
  std::vector<PopTakes> pop_takes;

  // A bubble this wide (toy units) pops at the clip's own pitch; one twice
  // as wide a fifth lower or so, within kSizePitch.
  static constexpr float kReferenceBubble = 140.0f;
  static constexpr float kSizePitchLow = 0.8f, kSizePitchHigh = 1.25f;
  // Each press: pitch within ±kPitchJitter, loudness down to kVolumeLow.
  static constexpr float kPitchJitter = 0.04f, kVolumeLow = 0.85f;
  // A push back out: this much quieter and a little lower.
  static constexpr float kPushBackVolume = 0.65f, kPushBackPitch = 0.95f;

 private:
  // The clip the next press sounds: a take of the pop clip when it has any.
  std::shared_ptr<engine::AudioClip> nextPopClip();
  float random();  // 0..1, the same sequence every run
  uint32_t noise_ = 0x9E3779B9u;
  const engine::AudioClip* lastTake_ = nullptr;

  // The clip at a sound index, or nothing (with a log line) outside the list:
  // indices can come from the store, which holds whatever was written.
  std::shared_ptr<engine::AudioClip> soundAt(int32_t index, const char* operation);
};

}  // namespace game
