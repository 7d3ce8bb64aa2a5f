/*
 * Turns each typed save and load into one string key and one value in the engine's preference
 * store. Per-toy writes take their number from the saved counter, while per-toy reads take it from
 * the caller. A toy's fields are therefore all written first, and PopIncrement then moves the
 * counter on, which leaves them readable under the old number. Settings use their bare literal as
 * the key, so there is one value of each for the whole game.
 */
#include "game/creation/DataBase.h"

#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"

namespace game {

namespace {
engine::PreferenceStore& store() { return engine::Engine::current().prefs(); }
}  // namespace

// The number goes in unchecked, so -1 gives "POP_MODEL_-1", a key apart from those of the saved
// toys. The literals end differently enough that "POP_BG_3" and "POP_BG_FILE_PATH3" never meet.
std::string DataBase::Key(const char* literal, int32_t number) { return literal + std::to_string(number); }

// Until the counter moves, a second save of the same field replaces the first, because both form
// the same key.
void DataBase::saveInt(const char* literal, int32_t value) {
  store().setInt(Key(literal, GetCurrentPopNumber()), value);
}

void DataBase::saveText(const char* literal, const std::string& value) {
  store().setString(Key(literal, GetCurrentPopNumber()), value);
}

// Reads the list, adds one entry and writes the whole string back: with "4?" stored, index 7
// leaves "4?7?". The order of the calls is thus the order of the entries.
void DataBase::append(const char* literal, int32_t index) {
  // Never cleared first: a save always extends what the key holds.
  std::string key = Key(literal, GetCurrentPopNumber());
  store().setString(key, store().getString(key) + std::to_string(index) + Descriminator);
}

void DataBase::SavePopModel(int32_t model_number) { saveInt(PopModel, model_number); }
void DataBase::SavePopTexture(int32_t pop_texture) { saveInt(PopTexture, pop_texture); }
void DataBase::SavePopBg(int32_t pop_bg) { saveInt(PopBg, pop_bg); }
void DataBase::SavePopBgFilePath(const std::string& file_path) { saveText(PopBgFilePath, file_path); }
void DataBase::SavePopAudioFilePath(const std::string& file_path) { saveText(PopAudioFilePath, file_path); }
void DataBase::SavePopMusic(int32_t pop_music) { saveInt(PopMusic, pop_music); }
void DataBase::SavePopName(const std::string& pop_name) { saveText(PopName, pop_name); }
void DataBase::SaveRingsFront(int32_t ring_texture) { append(RingsFront, ring_texture); }
void DataBase::SaveRingsBack(int32_t ring_texture) { append(RingsBack, ring_texture); }
void DataBase::SaveBubblesFront(int32_t bubble_texture) { append(BubbleFront, bubble_texture); }
void DataBase::SaveBubblesBack(int32_t bubble_texture) { append(BubbleBack, bubble_texture); }

// Call this once per toy, after its last field is saved. With the counter at 3, the fields lie
// under 3 and the counter becomes 4; a save made after that belongs to toy 4.
void DataBase::PopIncrement() {
  int32_t count = GetCurrentPopNumber();
  if (count == std::numeric_limits<int32_t>::max()) {
    // Raising it would wrap to a negative number and reuse keys.
    engine::debugLog("DataBase: the saved pop-it counter is at its largest value and stays there");
    return;
  }
  store().setInt(PopCount, count + 1);
}

// Also the upper bound for walking the saved toys: they have the numbers from 0 to one below it,
// deleted ones included.
int32_t DataBase::GetCurrentPopNumber() { return store().getInt(PopCount); }

// Overwrites just the shape with the marker. The toy's other keys and the counter stay, so no
// other toy changes its number. The marker shares its key with real shape indices, so a shape with
// index 400 would read as deleted.
void DataBase::DeleteSavedPopModel(int32_t model_number) { store().setInt(Key(PopModel, model_number), DeletedModel); }

int32_t DataBase::GetPopModel(int32_t pop_number) { return store().getInt(Key(PopModel, pop_number)); }
int32_t DataBase::GetPopTexture(int32_t pop_number) { return store().getInt(Key(PopTexture, pop_number)); }
// A result of -1 means the background is a picked picture, whose path GetPopBgFilePath returns,
// and not a catalogue index.
int32_t DataBase::GetPopBg(int32_t pop_number) { return store().getInt(Key(PopBg, pop_number)); }
int32_t DataBase::GetPopMusic(int32_t pop_number) { return store().getInt(Key(PopMusic, pop_number)); }
std::string DataBase::GetPopName(int32_t pop_number) { return store().getString(Key(PopName, pop_number)); }
std::string DataBase::GetRingsFront(int32_t pop_number) { return store().getString(Key(RingsFront, pop_number)); }
std::string DataBase::GetRingsBack(int32_t pop_number) { return store().getString(Key(RingsBack, pop_number)); }
std::string DataBase::GetBubblesFront(int32_t pop_number) { return store().getString(Key(BubbleFront, pop_number)); }
std::string DataBase::GetBubblesBack(int32_t pop_number) { return store().getString(Key(BubbleBack, pop_number)); }
std::string DataBase::GetPopBgFilePath(int32_t pop_number) { return store().getString(Key(PopBgFilePath, pop_number)); }
std::string DataBase::GetPopAudioFilePath(int32_t pop_number) {
  return store().getString(Key(PopAudioFilePath, pop_number));
}

// Stored the other way round from most switches here: on is 0 and off is 1. The writer and the
// reader must change together, or players' saved choices flip.
void DataBase::SaveSoundStatus(bool val) { store().setInt(Music, val ? 0 : 1); }
bool DataBase::IsSoundOn() { return store().getInt(Music) == 0; }
void DataBase::SaveVibrationStatus(bool val) { store().setInt(Vibration, val ? 0 : 1); }
bool DataBase::IsVibrationOn() { return store().getInt(Vibration) == 0; }
void DataBase::SaveReducedMotion(bool val) { store().setInt(ReducedMotion, val ? 1 : 0); }
// Kept as a number because it has three states. Don't test it as a bool: the unset -1 would count
// as true.
int32_t DataBase::GetReducedMotion() { return store().getInt(ReducedMotion, -1); }
void DataBase::SaveMusicVolume(int32_t percent) { store().setInt(MusicVolume, percent); }
// The fallback applies just while nothing is stored, so a saved 0 stays silent and does not turn
// into 100.
int32_t DataBase::GetMusicVolume() { return store().getInt(MusicVolume, 100); }
void DataBase::SaveEffectsVolume(int32_t percent) { store().setInt(EffectsVolume, percent); }
int32_t DataBase::GetEffectsVolume() { return store().getInt(EffectsVolume, 100); }
void DataBase::SaveSafeColours(bool val) { store().setInt(SafeColours, val ? 1 : 0); }
// Exactly 1 counts as on; any other stored number reads as off.
bool DataBase::IsSafeColours() { return store().getInt(SafeColours) == 1; }
void DataBase::SaveLanguage(const std::string& code) { store().setString(LanguageKey, code); }
std::string DataBase::GetLanguage() { return store().getString(LanguageKey); }
void DataBase::SaveLastBubbleRulesSeen(bool val) { store().setInt(LastBubbleRules, val ? 1 : 0); }
bool DataBase::IsLastBubbleRulesSeen() { return store().getInt(LastBubbleRules) == 1; }
// Compares the raw value with the one that SaveSoundStatus would write for the state IsSoundOn
// reports. With 2 stored, IsSoundOn is false, so 1 is expected and the answer is false.
bool DataBase::IsSoundStatusStored() {
  // A value the store lacks reads as the fallback, which is neither 0 nor 1.
  return store().getInt(Music, -1) == (IsSoundOn() ? 0 : 1);
}
void DataBase::GuidComplete(bool val) { store().setInt(Guide, val ? 1 : 0); }
bool DataBase::IsGuideCompleted() { return store().getInt(Guide) == 1; }
void DataBase::SaveCurrentCountry(const std::string& country) { store().setString(CurrentCountry, country); }
std::string DataBase::GetCurrentCountry() { return store().getString(CurrentCountry); }
void DataBase::SaveCurrentCountryScore(int32_t score) { store().setInt(CurrentCountryScore, score); }
int32_t DataBase::GetCurrentCountryScore() { return store().getInt(CurrentCountryScore); }

}  // namespace game
