/*
 * Plays the button, pop, music and jingle sounds, each kind through its own audio source, and
 * keeps the sound switch in step with the store, the button and the mutes. A pop passes through
 * two choices: nextPopClip picks one of the recorded takes of the current clip, and PopVoice
 * varies pitch and volume, both drawing on the same random sequence. Clips chosen by index go
 * through soundAt, which logs a bad index and returns null. An unset source makes its sound a
 * silent no-op.
 */
#include "game/shell/SoundHandler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "game/creation/DataBase.h"
#include "game/shell/UIHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(SoundHandler, PlayBtnSound);
POPIT_OPERATION(SoundHandler, PlayBgMusic);

engine::Ref<SoundHandler> SoundHandler::Instance;
int32_t SoundHandler::sound_index = 0;

namespace {
// One-shots overlap, so quick presses do not cut each other off.
void playOnTop(const engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip) {
  if (auto* s = source.get()) s->playOneShot(clip);
}

// Replaces the source's clip and starts it over, so a source used this way carries one sound at a
// time.
void playFromStart(const engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip) {
  if (auto* s = source.get()) {
    s->clip = clip;
    s->play();
  }
}

void mute(const engine::Ref<engine::AudioSource>& source, bool on) {
  if (auto* s = source.get()) s->setMute(on);
}
}  // namespace

namespace {
const engine::FieldTable<SoundHandler> fieldTable(
    {
        {"all_sound_list", &SoundHandler::all_sound_list},
        {"sound_index", &SoundHandler::sound_index},
        {"BtnSource", &SoundHandler::BtnSource},
        {"PopSource", &SoundHandler::PopSource},
        {"BgMusicSource", &SoundHandler::BgMusicSource},
        {"CreatedSuccessSource", &SoundHandler::CreatedSuccessSource},
        {"PopClip", &SoundHandler::PopClip},
        {"BtnClip", &SoundHandler::BtnClip},
        {"CompleteClip", &SoundHandler::CompleteClip},
        {"GameOverClip", &SoundHandler::GameOverClip},
        {"PopDefaultClip", &SoundHandler::PopDefaultClip},
    },
    {"Instance", &SoundHandler::Instance});
}  // namespace

void SoundHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void SoundHandler::awake() {
  claimSingleton(Instance);
  // The button and the mutes match the store before anything plays. The
  // value is written back only when the store does not hold it as written
  // (a first start, or a value that merely reads the same): an ordinary
  // start writes nothing and does not wait for the disk.
  bool on = isSoundOn();
  if (!DataBase::IsSoundStatusStored()) {
    isSoundOn(on);
    return;
  }
  if (auto* ui = UIHandler::Instance.get()) ui->SoundOnOffCheck(on);
  if (auto* sound = Instance.get()) sound->SetSoundOn(on);
}

// The range check tests for a negative index first, since the cast to size_t would turn -1 into a
// huge number.
std::shared_ptr<engine::AudioClip> SoundHandler::soundAt(int32_t index, const char* operation) {
  if (index >= 0 && static_cast<size_t>(index) < all_sound_list.size()) return all_sound_list[size_t(index)];
  engine::debugLog(std::string("SoundHandler.") + operation + ": no sound at index " + std::to_string(index) +
                   " (the list has " + std::to_string(all_sound_list.size()) + ")");
  return nullptr;
}

std::shared_ptr<engine::AudioClip> SoundHandler::GetCurrentAudio() { return soundAt(sound_index, "GetCurrentAudio"); }

std::shared_ptr<engine::AudioClip> SoundHandler::GetCurrentAudio(int32_t custom_index) {
  return soundAt(custom_index, "GetCurrentAudio");
}

// A bad index leaves the current music playing.
void SoundHandler::SetMusicClip(int32_t index) {
  auto clip = soundAt(index, "SetMusicClip");
  if (!clip) return;
  playFromStart(BgMusicSource, clip);
}

void SoundHandler::PlayBgMusic() {
  if (auto* s = BgMusicSource.get()) s->play();
}

void SoundHandler::StopBgMusic() {
  if (auto* s = BgMusicSource.get()) s->stop();
}

// A bad index keeps the previous pop sound.
void SoundHandler::SetPopSound(int32_t index) {
  auto clip = soundAt(index, "SetPopSound");
  if (clip) PopClip = std::move(clip);
}

// Null is accepted here, unlike in SetPopSound, and makes pops silent until another pop sound is
// set.
void SoundHandler::SetCustomPopSound(std::shared_ptr<engine::AudioClip> custom_clip) {
  PopClip = std::move(custom_clip);
}

void SoundHandler::SetDefaultPopSound() { PopClip = PopDefaultClip; }
void SoundHandler::PlayPopSound() { PlayPopSound(0.0f, false); }

void SoundHandler::PlayPopSound(float size, bool pushedBack) {
  auto* s = PopSource.get();
  if (!s) return;
  auto clip = nextPopClip();
  if (clip) s->playOneShot(clip, PopVoice(size, pushedBack));
}

engine::Voice SoundHandler::PopVoice(float size, bool pushedBack) {
  // Bigger bubbles sound lower, by the square root of the size ratio: four times kReferenceBubble
  // gives 0.5 before the clamp. A size of 0 or less means no size is known and keeps the pitch at
  // 1.
  float pitch = size > 0 ? std::clamp(std::sqrt(kReferenceBubble / size), kSizePitchLow, kSizePitchHigh) : 1.0f;
  // random() lies in 0..1, so the factor runs from 1 - kPitchJitter to 1 + kPitchJitter.
  pitch *= 1.0f + kPitchJitter * (2.0f * random() - 1.0f);
  float volume = kVolumeLow + (1.0f - kVolumeLow) * random();
  if (pushedBack) {
    pitch *= kPushBackPitch;
    volume *= kPushBackVolume;
  }
  return {volume, pitch};
}

std::shared_ptr<engine::AudioClip> SoundHandler::nextPopClip() {
  auto found = std::find_if(pop_takes.begin(), pop_takes.end(), [&](const PopTakes& t) { return t.clip == PopClip; });
  // A clip without recorded takes plays as itself; a null PopClip is returned as null, which the
  // caller checks.
  if (!PopClip || found == pop_takes.end() || found->takes.empty()) return PopClip;
  const auto& takes = found->takes;
  if (takes.size() == 1) return takes[0];
  // Any take but the one heard last.
  auto last = std::find_if(takes.begin(), takes.end(), [&](const auto& t) { return t.get() == lastTake_; });
  // If the last take belongs to another clip it is not found here, and every take may be picked.
  size_t others = takes.size() - (last == takes.end() ? 0 : 1);
  size_t pick = std::min(others - 1, size_t(random() * float(others)));
  // Steps over the last take. With four takes and index 1 heard last, the draw covers 0 to 2; 0
  // stays 0, while 1 and 2 become 2 and 3.
  if (last != takes.end() && pick >= size_t(last - takes.begin())) ++pick;
  lastTake_ = takes[pick].get();
  return takes[pick];
}

// A xorshift step: cheap, repeatable noise for sound variety. noise_ must not start at 0, because
// shifting and xoring zero gives zero for ever.
float SoundHandler::random() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  // With a 32-bit state, dropping the low 8 bits leaves 24, which a float holds exactly, so the
  // result stays below 1.
  return float(noise_ >> 8) / float(1u << 24);
}
void SoundHandler::PlayBtnSound() { playOnTop(BtnSource, BtnClip); }
// This and the game-over sound share a source, so whichever starts later replaces the other.
void SoundHandler::PlayCompleteSound() { playFromStart(CreatedSuccessSource, CompleteClip); }
void SoundHandler::PlayGameOverSound() { playFromStart(CreatedSuccessSource, GameOverClip); }

bool SoundHandler::isSoundOn() { return DataBase::IsSoundOn(); }

// Saves first, then updates the button and the mutes, skipping whichever component does not exist.
void SoundHandler::isSoundOn(bool value) {
  DataBase::SaveSoundStatus(value);
  if (auto* ui = UIHandler::Instance.get()) ui->SoundOnOffCheck(value);
  if (auto* sound = Instance.get()) sound->SetSoundOn(value);
}

void SoundHandler::SetSoundOn(bool status) {
  // Muting leaves everything playing, silently, so music comes back where it is.
  mute(BtnSource, !status);
  mute(BgMusicSource, !status);
  mute(PopSource, !status);
  mute(CreatedSuccessSource, !status);
}

}  // namespace game
