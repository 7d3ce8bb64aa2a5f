/*
 * Gathers the choices made for a new toy and writes them to the store as one record. Scene events
 * change the fields one at a time: the material and sound choices are copied from the shared
 * indices of MaterialHandler and SoundHandler and previewed at once on the body and the audio
 * source, while the part indices stay in the slots until saving. SaveToDataBase then reads the
 * fields and slots as they stand, so a choice has to be made before it is called.
 */
#include "game/creation/AllCreatingPops.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Operations.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/MaterialHandler.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(AllCreatingPops, TypingName);

namespace {
void enable(const engine::Ref<engine::BoxCollider>& c, bool on) {
  // An empty reference is skipped, so a slot may lack some of its colliders.
  if (auto* col = c.get()) col->setEnabled(on);
}
}  // namespace

namespace {
const engine::FieldTable<AllCreatingPops> fieldTable = {
    {"model_number", &AllCreatingPops::model_number},
    {"creatingPops", &AllCreatingPops::creatingPops},
    {"mesh_bg_render", &AllCreatingPops::mesh_bg_render},
    {"PopBgIndex", &AllCreatingPops::PopBgIndex},
    {"PopPageIndex", &AllCreatingPops::PopPageIndex},
    {"PopSoundIndex", &AllCreatingPops::PopSoundIndex},
    {"PopName", &AllCreatingPops::PopName},
    {"PopBgFilePath", &AllCreatingPops::PopBgFilePath},
    {"PopAudioFilePath", &AllCreatingPops::PopAudioFilePath},
    {"anim", &AllCreatingPops::anim},
    {"audio_source", &AllCreatingPops::audio_source},
};
}  // namespace

void AllCreatingPops::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void AllCreatingPops::start() {
  // The body has to be child 0 of this object; with no children, the existing reference is kept.
  if (auto* body = object().child(0)) mesh_bg_render = engine::refOf(body->get<engine::MeshRenderer>());
  anim = engine::refOf(object().get<engine::Animator>());
  audio_source = engine::refOf(object().get<engine::AudioSource>());
  ActivatingCollidersStatus(0);
}

void AllCreatingPops::SettingCurrentStatus(int val) { ActivatingCollidersStatus(val); }

// One pass sets all four colliders of a slot, so the previous mode needs no separate clearing:
// index 3 enables the front bubble and disables the other three.
void AllCreatingPops::ActivatingCollidersStatus(int index) {
  for (auto& ref : creatingPops) {
    auto* slot = ref.get();
    if (!slot) continue;
    enable(slot->FrontRingCollider, index == 1);
    enable(slot->BackRingCollider, index == 2);
    enable(slot->FrontBubbleCollider, index == 3);
    enable(slot->BackBubbleCollider, index == 4);
  }
}

// With reduced motion the toy shows its other side at once, without the turn.
void AllCreatingPops::RotateToBack() {
  if (auto* a = anim.get()) a->setTrigger(ComfortSettings::reducedMotion() ? "SnapToBack" : "ToBack");
}

void AllCreatingPops::RotateToFront() {
  if (auto* a = anim.get()) a->setTrigger(ComfortSettings::reducedMotion() ? "SnapToFront" : "ToFront");
}

void AllCreatingPops::SettingCurrentModelBg() {
  // The index is recorded before the catalogue is looked up, so it is kept for saving even when
  // the body gets a null material.
  PopBgIndex = MaterialHandler::material_index;
  auto* catalogue = MaterialHandler::Instance.get();
  if (auto* body = mesh_bg_render.get()) body->material = catalogue ? catalogue->GetCurrentMaterial() : nullptr;
}

void AllCreatingPops::TypingName(const std::string& val) { PopName = val; }

void AllCreatingPops::SettingCurrentAudio() {
  // Recorded ahead of the early return, so the choice is still saved when nothing can be played.
  PopSoundIndex = SoundHandler::sound_index;
  auto* sound = SoundHandler::Instance.get();
  auto* source = audio_source.get();
  if (!sound || !source) return;
  source->clip = sound->GetCurrentAudio();
  // The toy's own source: the sound switch does not mute the preview.
  if (source->clip) source->play();
}

// Slots go out in list order, and an empty reference adds no entry. The other three part savers
// walk the same list the same way, so equal positions refer to the same slot.
void AllCreatingPops::SavingFrontRings() {
  for (auto& s : creatingPops)
    if (auto* slot = s.get()) DataBase::SaveRingsFront(slot->FrontRingIndex);
}

void AllCreatingPops::SavingBackRings() {
  for (auto& s : creatingPops)
    if (auto* slot = s.get()) DataBase::SaveRingsBack(slot->BackRingIndex);
}

void AllCreatingPops::SavingBubbleFront() {
  for (auto& s : creatingPops)
    if (auto* slot = s.get()) DataBase::SaveBubblesFront(slot->FrontBubbleIndex);
}

void AllCreatingPops::SavingBubbleBack() {
  for (auto& s : creatingPops)
    if (auto* slot = s.get()) DataBase::SaveBubblesBack(slot->BackBubbleIndex);
}

bool AllCreatingPops::SaveToDataBase() {
  // One group of the store: a save cut short (the app killed, the disk
  // failing) leaves no keys under the next number, where the next save
  // would otherwise append its lists to the leftovers.
  const int32_t number = DataBase::GetCurrentPopNumber();
  // Opened before the first write so that every key below, and the raised counter, belong to the
  // same group.
  engine::PrefsTransaction save(engine().prefs());
  DataBase::SavePopModel(model_number);
  SavingFrontRings();
  SavingBackRings();
  SavingBubbleFront();
  SavingBubbleBack();
  DataBase::SavePopTexture(PopBgIndex);
  DataBase::SavePopMusic(PopSoundIndex);
  DataBase::SavePopBg(PopPageIndex);
  // An index of -1 selects the file path: with PopPageIndex -1 and PopSoundIndex 2, the background
  // path is stored and the audio path is not.
  if (PopPageIndex == -1) DataBase::SavePopBgFilePath(PopBgFilePath);
  if (PopSoundIndex == -1) DataBase::SavePopAudioFilePath(PopAudioFilePath);
  DataBase::SavePopName(PopName);
  // Comes after the other writes, which belong to the current number; the check below compares the
  // counter with the number read beforehand, in 64 bits so that adding 1 to 2147483647 cannot
  // overflow.
  DataBase::PopIncrement();
  // The counter not raised (at its largest value) means no new number either.
  if (save.commit() && int64_t(DataBase::GetCurrentPopNumber()) == int64_t(number) + 1) return true;
  engine::debugLog("Saving the toy failed: the store did not keep it, so nothing of it was saved (saved pop-it " +
                   std::to_string(number) + ")");
  return false;
}

}  // namespace game
