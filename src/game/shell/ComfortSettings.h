#pragma once
// The player's comfort settings, kept in the preference store like the
// sound switch: reduced motion (the toy's flip and spin become short
// fades), the music's and the effects' volumes, and a colour-safe look for
// the built-in toys. The settings card's buttons are bound to the switches
// here; each press stores the value at once and applies it.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace game {

class ComfortSettings : public engine::Component {
 public:
  POPIT_COMPONENT(ComfortSettings)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<ComfortSettings> Instance;

  // What the rest of the game asks; the values are read from the store at
  // wake and kept, so a flip or a toy costs no store read. Without a
  // settings component: full motion, full volumes, the toys' own colours.
  static bool reducedMotion();
  static bool safeColours();
  static int32_t musicVolume();
  static int32_t effectsVolume();

  // This instance's values, as its card shows them.
  bool reducedMotionOn() const { return reducedMotion_; }
  bool safeColoursOn() const { return safeColours_; }
  int32_t musicPercent() const { return music_; }
  int32_t effectsPercent() const { return effects_; }

  // The card's buttons.
  void ReducedMotionOnOff();
  void SafeColoursOnOff();
  void MusicLouder();
  void MusicQuieter();
  void EffectsLouder();
  void EffectsQuieter();

  void SetReducedMotion(bool on);
  void SetSafeColours(bool on);
  void SetMusicVolume(int32_t percent);
  void SetEffectsVolume(int32_t percent);

  // Lays the veil over the toy this far (0 none, 1 the toy hidden).
  static void veilToy(float amount);
  // A fade's each half, out and back in, in seconds.
  static constexpr float kFadeSeconds = 0.15f;

  // The volumes go in steps of this many percent, from 0 to 100.
  static constexpr int32_t kVolumeStep = 20;

  // The card's value labels.
  engine::Ref<engine::Text> MotionLabel;
  engine::Ref<engine::Text> MusicLabel;
  engine::Ref<engine::Text> EffectsLabel;
  engine::Ref<engine::Text> ColoursLabel;
  // An on/off switch's face (the label's button) in each state, so that
  // "Off" does not wear the colour of "On".
  engine::Vec4 SwitchOnColor{1, 1, 1, 1};
  engine::Vec4 SwitchOffColor{1, 1, 1, 1};
  // What a fade lays over the toy: a copy of the play screen's backdrop,
  // so the toy fades into what is behind it.
  engine::Ref<engine::Image> FadeVeil;
  engine::Ref<engine::Image> Backdrop;

 private:
  // The scene's own loudness of each sound source, which the volumes scale.
  void rememberSourceVolumes();
  void applyVolumes();
  void showValues();

  bool reducedMotion_ = false;
  bool safeColours_ = false;
  int32_t music_ = 100, effects_ = 100;
  float baseMusic_ = 1, baseButtons_ = 1, basePops_ = 1, baseJingles_ = 1;
  bool remembered_ = false;
};

}  // namespace game
