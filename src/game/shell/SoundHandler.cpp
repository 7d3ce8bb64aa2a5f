#include "game/shell/SoundHandler.h"

#include <string>

#include "engine/core/Inspect.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Statics.h"
#include "game/creation/DataBase.h"
#include "game/shell/UIHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(SoundHandler, PlayBtnSound);
POPIT_OPERATION(SoundHandler, PlayBgMusic);

engine::Ref<SoundHandler> SoundHandler::Instance;
int32_t SoundHandler::sound_index = 0;

namespace {
engine::RegisterStatic instanceField(
    "SoundHandler.Instance", [] { return engine::Inspector::toJson(SoundHandler::Instance); },
    [] { SoundHandler::Instance.reset(); });
engine::RegisterStatic soundIndexField(
    "SoundHandler.sound_index", [] { return SoundHandler::sound_index; }, [] { SoundHandler::sound_index = 0; });

void playOnTop(const engine::Ref<engine::AudioSource>& source, const std::shared_ptr<engine::AudioClip>& clip) {
  if (auto* s = source.get()) s->playOneShot(clip);
}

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

void SoundHandler::inspect(engine::Inspector& out) const {
  out.field("all_sound_list", all_sound_list);
  out.field("sound_index", sound_index);
  out.field("BtnSource", BtnSource);
  out.field("PopSource", PopSource);
  out.field("BgMusicSource", BgMusicSource);
  out.field("CreatedSuccessSource", CreatedSuccessSource);
  out.field("PopClip", PopClip);
  out.field("BtnClip", BtnClip);
  out.field("CompleteClip", CompleteClip);
  out.field("GameOverClip", GameOverClip);
  out.field("PopDefaultClip", PopDefaultClip);
}

void SoundHandler::awake() {
  if (!Instance) Instance = refAs<SoundHandler>();
  // Written back unchanged, so the button and the mutes match the store
  // before anything plays.
  isSoundOn(isSoundOn());
}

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

void SoundHandler::SetPopSound(int32_t index) {
  auto clip = soundAt(index, "SetPopSound");
  if (clip) PopClip = std::move(clip);
}

void SoundHandler::SetCustomPopSound(std::shared_ptr<engine::AudioClip> custom_clip) {
  PopClip = std::move(custom_clip);
}

void SoundHandler::SetDefaultPopSound() { PopClip = PopDefaultClip; }
void SoundHandler::PlayPopSound() { playOnTop(PopSource, PopClip); }
void SoundHandler::PlayBtnSound() { playOnTop(BtnSource, BtnClip); }
void SoundHandler::PlayCompleteSound() { playFromStart(CreatedSuccessSource, CompleteClip); }
void SoundHandler::PlayGameOverSound() { playFromStart(CreatedSuccessSource, GameOverClip); }

bool SoundHandler::isSoundOn() { return DataBase::IsSoundOn(); }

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
