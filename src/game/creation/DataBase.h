#pragma once
// Every persistent key of the game, over the platform's preference store.
// Class-level operations only: each forms its key when called and reads or
// writes the store at once; nothing is cached.
#include <cstdint>
#include <string>

namespace game {

class DataBase {
 public:
  DataBase() = delete;

  // Per-toy writes, under the number of the toy being saved ("POP_COUNT_").
  static void SavePopModel(int32_t model_number);
  static void SavePopTexture(int32_t pop_texture);
  static void SavePopBg(int32_t pop_bg);
  static void SavePopBgFilePath(const std::string& file_path);
  static void SavePopAudioFilePath(const std::string& file_path);
  static void SavePopMusic(int32_t pop_music);
  static void SavePopName(const std::string& pop_name);
  // Each appends one entry ("<index>?") to the toy's appearance list.
  static void SaveRingsFront(int32_t ring_texture);
  static void SaveRingsBack(int32_t ring_texture);
  static void SaveBubblesFront(int32_t bubble_texture);
  static void SaveBubblesBack(int32_t bubble_texture);

  // The counter of saved toys: the number the next toy is saved under.
  static void PopIncrement();
  static int32_t GetCurrentPopNumber();

  // Marks saved toy `model_number` (a saved pop-it number) as deleted.
  static void DeleteSavedPopModel(int32_t model_number);

  static int32_t GetPopModel(int32_t pop_number);
  static int32_t GetPopTexture(int32_t pop_number);
  static int32_t GetPopBg(int32_t pop_number);
  static int32_t GetPopMusic(int32_t pop_number);
  static std::string GetPopName(int32_t pop_number);
  static std::string GetRingsFront(int32_t pop_number);
  static std::string GetRingsBack(int32_t pop_number);
  static std::string GetBubblesFront(int32_t pop_number);
  static std::string GetBubblesBack(int32_t pop_number);
  static std::string GetPopBgFilePath(int32_t pop_number);
  static std::string GetPopAudioFilePath(int32_t pop_number);

  static void SaveSoundStatus(bool val);
  static bool IsSoundOn();
  // The buzz on each pop, on unless switched off ("VIBRATION_", 0 is on, as "MUSIC_").
  static void SaveVibrationStatus(bool val);
  static bool IsVibrationOn();
  // Comfort settings. Reduced motion: 1 on, 0 off, -1 while the player has
  // not set it ("REDUCED_MOTION_"). The volumes in percent, 100 until set
  // ("MUSIC_VOLUME_", "EFFECTS_VOLUME_"), as stored: the reader clamps them.
  // The colour-safe look of the built-in toys ("SAFE_COLOURS_", 1 is on).
  static void SaveReducedMotion(bool val);
  static int32_t GetReducedMotion();
  static void SaveMusicVolume(int32_t percent);
  static int32_t GetMusicVolume();
  static void SaveEffectsVolume(int32_t percent);
  static int32_t GetEffectsVolume();
  static void SaveSafeColours(bool val);
  static bool IsSafeColours();
  // The language the player picked ("LANGUAGE_", a catalogue's code such as
  // "de"); empty while the game follows the device's.
  static void SaveLanguage(const std::string& code);
  static std::string GetLanguage();
  // The rules panel of "last bubble loses" shows until it has been seen once.
  static void SaveLastBubbleRulesSeen(bool val);
  static bool IsLastBubbleRulesSeen();
  // Whether the store holds the sound switch exactly as SaveSoundStatus writes it.
  static bool IsSoundStatusStored();
  static void GuidComplete(bool val);
  static bool IsGuideCompleted();
  static void SaveCurrentCountry(const std::string& country);
  static std::string GetCurrentCountry();
  static void SaveCurrentCountryScore(int32_t score);
  static int32_t GetCurrentCountryScore();

  // A per-toy key: the literal followed by the number in plain decimal
  // ("POP_BG_FILE_PATH" + 12 = "POP_BG_FILE_PATH12").
  static std::string Key(const char* literal, int32_t number);

  static constexpr int32_t DeletedModel = 400;

 private:
  static constexpr const char* PopCount = "POP_COUNT_";
  static constexpr const char* PopModel = "POP_MODEL_";
  static constexpr const char* PopName = "POP_NAME_";
  static constexpr const char* PopTexture = "POP_TEXTURE_";
  static constexpr const char* PopBg = "POP_BG_";
  static constexpr const char* PopBgFilePath = "POP_BG_FILE_PATH";
  static constexpr const char* PopAudioFilePath = "POP_AUDIO_FILE_PATH";
  static constexpr const char* PopMusic = "POP_MUSIC_";
  static constexpr const char* RingsFront = "RINGS_FRONT_";
  static constexpr const char* RingsBack = "RINGS_BACK_";
  static constexpr const char* BubbleFront = "BUBBLE_FRONT_";
  static constexpr const char* BubbleBack = "BUBBLE_BACK_";
  static constexpr const char* CurrentCountry = "COUNTRY_IS_";
  static constexpr const char* CurrentCountryScore = "COUNTRY_SCORE_IS_";
  static constexpr const char* Descriminator = "?";
  static constexpr const char* Music = "MUSIC_";
  static constexpr const char* Guide = "GUIDE_";
  static constexpr const char* Vibration = "VIBRATION_";
  static constexpr const char* LastBubbleRules = "LAST_BUBBLE_RULES_";
  static constexpr const char* ReducedMotion = "REDUCED_MOTION_";
  static constexpr const char* MusicVolume = "MUSIC_VOLUME_";
  static constexpr const char* EffectsVolume = "EFFECTS_VOLUME_";
  static constexpr const char* SafeColours = "SAFE_COLOURS_";
  static constexpr const char* LanguageKey = "LANGUAGE_";

  static void saveInt(const char* literal, int32_t value);
  static void saveText(const char* literal, const std::string& value);
  static void append(const char* literal, int32_t index);
};

}  // namespace game
