/*
 * Keeps the comfort values in memory, with DataBase as their store. Waking fills them from the
 * store, scales the sound sources and writes the labels; after that a button press goes through a
 * Set method, which changes the member, saves it, rescales the sources if it is a volume, and
 * refreshes the card. The static getters read the component held in Instance. Scaling works on the
 * sources of SoundHandler and starts from their remembered loudness. The veil used for fades is
 * separate and stores nothing.
 */
#include "game/shell/ComfortSettings.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/scene/Audio.h"
#include "game/creation/DataBase.h"
#include "game/shell/SoundHandler.h"

namespace game {

// What the settings card's buttons are bound to.
POPIT_OPERATION(ComfortSettings, ReducedMotionOnOff);
POPIT_OPERATION(ComfortSettings, SafeColoursOnOff);
POPIT_OPERATION(ComfortSettings, MusicLouder);
POPIT_OPERATION(ComfortSettings, MusicQuieter);
POPIT_OPERATION(ComfortSettings, EffectsLouder);
POPIT_OPERATION(ComfortSettings, EffectsQuieter);

engine::Ref<ComfortSettings> ComfortSettings::Instance;

namespace {
using engine::Inspector;
// The first four entries go through the public accessors because the members behind them are
// private, and a table outside the class cannot point at those.
const engine::FieldTable<ComfortSettings> fieldTable(
    {
        {"reducedMotion", [](const ComfortSettings& c) { return Inspector::toJson(c.reducedMotionOn()); }},
        {"safeColours", [](const ComfortSettings& c) { return Inspector::toJson(c.safeColoursOn()); }},
        {"musicVolume", [](const ComfortSettings& c) { return Inspector::toJson(c.musicPercent()); }},
        {"effectsVolume", [](const ComfortSettings& c) { return Inspector::toJson(c.effectsPercent()); }},
        {"MotionLabel", &ComfortSettings::MotionLabel},
        {"MusicLabel", &ComfortSettings::MusicLabel},
        {"EffectsLabel", &ComfortSettings::EffectsLabel},
        {"ColoursLabel", &ComfortSettings::ColoursLabel},
        {"FadeVeil", &ComfortSettings::FadeVeil},
        {"Backdrop", &ComfortSettings::Backdrop},
    },
    {"Instance", &ComfortSettings::Instance});

// A stored volume outside 0..100 (the store holds whatever was written) is
// read as the nearest end, and said once.
int32_t readVolume(int32_t stored, const char* which) {
  // For example 130 becomes 100 and -5 becomes 0. The corrected value is not written back here, so
  // the store keeps the old one until a volume button saves a new one.
  int32_t v = std::clamp(stored, 0, 100);
  if (v != stored)
    engine::debugLog(std::string("Comfort settings: the stored ") + which + " volume " + std::to_string(stored) +
                     " is outside 0 to 100; using " + std::to_string(v));
  return v;
}

std::string percent(int32_t v) { return std::to_string(v) + "%"; }

void setVolume(const engine::Ref<engine::AudioSource>& source, float v) {
  if (auto* s = source.get()) s->setVolume(v);
}
// A missing source counts as full loudness, the same value the base members start with.
float volumeOf(const engine::Ref<engine::AudioSource>& source) {
  auto* s = source.get();
  return s ? s->volume : 1.0f;
}
}  // namespace

void ComfortSettings::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void ComfortSettings::awake() {
  claimSingleton(Instance);
  // Until the player sets it, reduced motion follows the device's wish.
  const int32_t motion = DataBase::GetReducedMotion();
  // A negative stored value means no choice was made, so the device's preference decides; 0 is off
  // and anything above it is on.
  reducedMotion_ = motion < 0 ? engine().services().prefersReducedMotion : motion != 0;
  safeColours_ = DataBase::IsSafeColours();
  music_ = readVolume(DataBase::GetMusicVolume(), "music");
  effects_ = readVolume(DataBase::GetEffectsVolume(), "effects");
  applyVolumes();
  showValues();
}

bool ComfortSettings::reducedMotion() {
  auto* c = Instance.get();
  return c && c->reducedMotion_;
}
bool ComfortSettings::safeColours() {
  auto* c = Instance.get();
  return c && c->safeColours_;
}
int32_t ComfortSettings::musicVolume() {
  auto* c = Instance.get();
  return c ? c->music_ : 100;
}
int32_t ComfortSettings::effectsVolume() {
  auto* c = Instance.get();
  return c ? c->effects_ : 100;
}

// Expects to be called again for each step of a fade. Does nothing without a settings component or
// a veil image.
void ComfortSettings::veilToy(float amount) {
  auto* c = Instance.get();
  auto* veil = c ? c->FadeVeil.get() : nullptr;
  if (!veil) return;
  // Copying the backdrop's colour on every call also restores its alpha, so the multiplication
  // below starts afresh instead of piling up over a fade. With a backdrop alpha of 1, an amount of
  // 0.5 gives 0.5 each time.
  if (auto* back = c->Backdrop.get()) {
    veil->sprite = back->sprite;
    veil->preserveAspect = back->preserveAspect;
    veil->color = back->color;
  }
  veil->color.a *= std::clamp(amount, 0.0f, 1.0f);
  veil->setEnabled(amount > 0.0f);
}

void ComfortSettings::ReducedMotionOnOff() { SetReducedMotion(!reducedMotion_); }
void ComfortSettings::SafeColoursOnOff() { SetSafeColours(!safeColours_); }
// The step may overshoot, because the Set methods clamp to 0..100. A stored 50 goes up to 70, 90
// and then 100, and from there comes down to 80.
void ComfortSettings::MusicLouder() { SetMusicVolume(music_ + kVolumeStep); }
void ComfortSettings::MusicQuieter() { SetMusicVolume(music_ - kVolumeStep); }
void ComfortSettings::EffectsLouder() { SetEffectsVolume(effects_ + kVolumeStep); }
void ComfortSettings::EffectsQuieter() { SetEffectsVolume(effects_ - kVolumeStep); }

void ComfortSettings::SetReducedMotion(bool on) {
  reducedMotion_ = on;
  DataBase::SaveReducedMotion(on);
  showValues();
}

void ComfortSettings::SetSafeColours(bool on) {
  // The next toy put on the play screen takes the look.
  safeColours_ = on;
  DataBase::SaveSafeColours(on);
  showValues();
}

// The clamped member is what gets saved, so this path never stores a volume outside the range.
void ComfortSettings::SetMusicVolume(int32_t v) {
  music_ = std::clamp(v, 0, 100);
  DataBase::SaveMusicVolume(music_);
  applyVolumes();
  showValues();
}

void ComfortSettings::SetEffectsVolume(int32_t v) {
  effects_ = std::clamp(v, 0, 100);
  DataBase::SaveEffectsVolume(effects_);
  applyVolumes();
  showValues();
}

// Records the sources' loudness a single time, before the first scaling. Reading it again later
// would scale an already scaled value: a base of 0.5 at 60% plays at 0.3, and going to 40% must
// give 0.2, not 0.12. While there is no SoundHandler the flag stays false, so the next
// applyVolumes tries again.
void ComfortSettings::rememberSourceVolumes() {
  auto* sound = SoundHandler::Instance.get();
  if (remembered_ || !sound) return;
  remembered_ = true;
  baseMusic_ = volumeOf(sound->BgMusicSource);
  baseButtons_ = volumeOf(sound->BtnSource);
  basePops_ = volumeOf(sound->PopSource);
  baseJingles_ = volumeOf(sound->CreatedSuccessSource);
}

void ComfortSettings::applyVolumes() {
  rememberSourceVolumes();
  auto* sound = SoundHandler::Instance.get();
  if (!sound) return;
  // The conversion to float comes before the division; in integers 60 / 100 would be 0.
  const float music = float(music_) / 100.0f, effects = float(effects_) / 100.0f;
  setVolume(sound->BgMusicSource, baseMusic_ * music);
  setVolume(sound->BtnSource, baseButtons_ * effects);
  setVolume(sound->PopSource, basePops_ * effects);
  setVolume(sound->CreatedSuccessSource, baseJingles_ * effects);
}

void ComfortSettings::showValues() {
  auto show = [](const engine::Ref<engine::Text>& label, const std::string& text) {
    if (auto* t = label.get()) t->setCaption(text);
  };
  auto showSwitch = [this, &show](const engine::Ref<engine::Text>& label, bool on) {
    show(label, on ? N_("On") : N_("Off"));
    // The switch's picture sits on the label's parent object. If the label, its parent or the
    // image is missing, the colour is left alone.
    engine::Object* face = label ? label->object().parent() : nullptr;
    if (auto* image = face ? face->get<engine::Image>() : nullptr) image->color = on ? SwitchOnColor : SwitchOffColor;
  };
  showSwitch(MotionLabel, reducedMotion_);
  showSwitch(ColoursLabel, safeColours_);
  show(MusicLabel, percent(music_));
  show(EffectsLabel, percent(effects_));
}

}  // namespace game
