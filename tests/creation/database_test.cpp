/*
 * Checks how toys and player flags are laid out in the preference store, by writing through
 * DataBase and reading back both through its getters and through the raw keys. The setters for a
 * toy take no number: they write under the one held in POP_COUNT_, while the getters are told
 * which toy to read. A toy is therefore complete only once all its parts are written and the
 * counter is raised after them. DataBase works on the store of the Runtime alive in the test, so a
 * Runtime must exist before the first call. The last test puts an SQLite file behind that store
 * and opens it twice.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/creation/DeleteAllPrefs.h"
#include "game/creation/DemoSaveChecl.h"
#include "game/toy/AppearanceList.h"
#include "support/TempDir.h"

using namespace game;

using namespace engine;

namespace {

// One toy's values as save() writes them. The four lists need equal lengths, one entry per slot,
// because save() indexes all of them by the size of ringsFront. A bg or music of -1 means the
// matching path is used.
struct Toy {
  int32_t model, texture, bg, music;
  std::string name, bgPath, audioPath;
  std::vector<int32_t> ringsFront, ringsBack, bubblesFront, bubblesBack;
};

// A save in the order the toy under creation writes it: the counter last.
void save(const Toy& t) {
  DataBase::SavePopModel(t.model);
  for (size_t i = 0; i < t.ringsFront.size(); ++i) {
    // Each call appends one number and a "?" to the text already stored, so 3, 12, 0 becomes
    // "3?12?0?".
    DataBase::SaveRingsFront(t.ringsFront[i]);
    DataBase::SaveRingsBack(t.ringsBack[i]);
    DataBase::SaveBubblesFront(t.bubblesFront[i]);
    DataBase::SaveBubblesBack(t.bubblesBack[i]);
  }
  DataBase::SavePopTexture(t.texture);
  DataBase::SavePopBg(t.bg);
  // The path is written only beside -1, so a toy with a catalogue background gets no path key at
  // all.
  if (t.bg == -1) DataBase::SavePopBgFilePath(t.bgPath);
  DataBase::SavePopMusic(t.music);
  if (t.music == -1) DataBase::SavePopAudioFilePath(t.audioPath);
  DataBase::SavePopName(t.name);
  // Must stay last: once the counter has risen, any further setter would write into the next toy.
  DataBase::PopIncrement();
}

// GoogleTest builds a new fixture for each test, so every test here starts with its own Runtime
// and a counter of 0.
struct StoreFixture : ::testing::Test {
  Runtime engine;
  PreferenceStore& prefs() { return engine.prefs(); }
  std::vector<std::string> keys() {
    std::vector<std::string> out;
    for (auto& [k, v] : prefs().all()) out.push_back(k);
    return out;
  }
};

const Toy kStars{2, 7, 3, 1, "Stars", "", "", {3, 12, 0}, {1, 1, 1}, {5, 0, 12}, {9, 8, 7}};
// The name ends in "?", the same character that closes list entries, to show that names are not
// split or escaped.
const Toy kPhoto{0, 1, -1, -1, "My photo?", "/sdcard/DCIM/cat.png", "/sdcard/Music/pop.ogg", {4}, {4}, {4}, {4}};

}  // namespace

TEST_F(StoreFixture, FirstSaveWritesToyZeroAndRaisesTheCounterLast) {
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 0);
  save(kStars);
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 1);
  // The keys come back sorted, so the expected list is in byte order. POP_COUNT_ carries no number
  // because it is shared by all toys, and no path key appears since bg is 3 and music is 1.
  EXPECT_EQ(keys(),
            (std::vector<std::string>{"BUBBLE_BACK_0", "BUBBLE_FRONT_0", "POP_BG_0", "POP_COUNT_", "POP_MODEL_0",
                                      "POP_MUSIC_0", "POP_NAME_0", "POP_TEXTURE_0", "RINGS_BACK_0", "RINGS_FRONT_0"}));
  EXPECT_EQ(DataBase::GetPopModel(0), 2);
  EXPECT_EQ(DataBase::GetPopTexture(0), 7);
  EXPECT_EQ(DataBase::GetPopBg(0), 3);
  EXPECT_EQ(DataBase::GetPopMusic(0), 1);
  EXPECT_EQ(DataBase::GetPopName(0), "Stars");
  EXPECT_EQ(DataBase::GetRingsFront(0), "3?12?0?");
  EXPECT_EQ(DataBase::GetRingsBack(0), "1?1?1?");
  EXPECT_EQ(DataBase::GetBubblesFront(0), "5?0?12?");
  EXPECT_EQ(DataBase::GetBubblesBack(0), "9?8?7?");
  EXPECT_EQ(DataBase::GetPopBgFilePath(0), "");  // a catalogue background stores no path
  EXPECT_EQ(ParseAppearanceList(DataBase::GetBubblesFront(0)), (std::vector<int32_t>{5, 0, 12}));
}

TEST_F(StoreFixture, GalleryFilesAreMarkedMinusOneWithTheirPathsBeside) {
  save(kStars);
  save(kPhoto);
  EXPECT_EQ(DataBase::GetPopBg(1), -1);
  EXPECT_EQ(DataBase::GetPopMusic(1), -1);
  EXPECT_EQ(DataBase::GetPopBgFilePath(1), "/sdcard/DCIM/cat.png");
  EXPECT_EQ(prefs().getString("POP_BG_FILE_PATH1"), "/sdcard/DCIM/cat.png");  // the key the media loading forms itself
  EXPECT_EQ(DataBase::GetPopAudioFilePath(1), "/sdcard/Music/pop.ogg");
  EXPECT_EQ(DataBase::GetPopName(1), "My photo?");  // texts are stored unchanged
}

TEST_F(StoreFixture, KeysAreTheLiteralThenPlainDecimalDigits) {
  struct Case {
    const char* literal;
    int32_t n;
    const char* key;
  } cases[] = {{"POP_MODEL_", 0, "POP_MODEL_0"},
               {"POP_BG_FILE_PATH", 0, "POP_BG_FILE_PATH0"},
               {"POP_BG_FILE_PATH", 12, "POP_BG_FILE_PATH12"},
               {"POP_BG_", 12, "POP_BG_12"},
               {"POP_AUDIO_FILE_PATH", 7, "POP_AUDIO_FILE_PATH7"},
               {"RINGS_FRONT_", 2147483647, "RINGS_FRONT_2147483647"}};
  // The path literals end without an underscore, so number 12 gives POP_BG_FILE_PATH12 but
  // POP_BG_12.
  for (auto& c : cases) EXPECT_EQ(DataBase::Key(c.literal, c.n), c.key);

  // Toy 12's background index and picture path never share a key.
  prefs().setInt("POP_COUNT_", 12);
  // With the counter preset to 12, both setters write toy 12 without being given its number.
  DataBase::SavePopBg(-1);
  DataBase::SavePopBgFilePath("/pictures/12.png");
  EXPECT_EQ(DataBase::GetPopBg(12), -1);
  EXPECT_EQ(DataBase::GetPopBgFilePath(12), "/pictures/12.png");
  EXPECT_EQ(prefs().getInt("POP_BG_12"), -1);
  EXPECT_EQ(prefs().getString("POP_BG_FILE_PATH12"), "/pictures/12.png");
}

TEST_F(StoreFixture, DeletingMarksTheModelOnlyAndNumbersAreNeverReused) {
  save(kStars);
  save(kPhoto);
  save(kStars);
  // A copy of the whole store. The model key is later erased from both copies, never from the
  // store, so the comparison covers everything else.
  auto before = prefs().all();
  DataBase::DeleteSavedPopModel(1);
  // Deleting twice must leave the same state as deleting once.
  DataBase::DeleteSavedPopModel(1);
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 3);
  EXPECT_EQ(DataBase::GetPopModel(1), DataBase::DeletedModel);
  EXPECT_EQ(DataBase::GetPopModel(1), 400);
  auto after = prefs().all();
  after.erase("POP_MODEL_1");
  before.erase("POP_MODEL_1");
  EXPECT_EQ(after, before);  // name, lists, indices and paths stay
  // With the counter at 3 this toy becomes number 3; the deleted number 1 is not filled again.
  save(kPhoto);
  EXPECT_EQ(DataBase::GetPopName(3), "My photo?");
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 4);
}

TEST_F(StoreFixture, AnInterruptedSaveLeavesItsListsForTheNextToAppendTo) {
  DataBase::SavePopModel(1);
  DataBase::SaveRingsFront(5);
  DataBase::SaveRingsFront(6);
  // The app ended here: the counter never rose.
  save(Toy{2, 0, 0, 0, "Next", "", "", {7}, {7}, {7}, {7}});
  // Single values are overwritten, so model 1 becomes 2, but lists only grow: 5 and 6 from the
  // broken-off save stay in front of the new 7.
  EXPECT_EQ(DataBase::GetPopModel(0), 2);
  EXPECT_EQ(DataBase::GetRingsFront(0), "5?6?7?");
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 1);
}

TEST_F(StoreFixture, ToyWithoutSlotsLeavesItsListsAbsent) {
  // List setters run once per slot, so with no slots none is called and the key never comes into
  // being. Reading it then gives an empty text.
  save(Toy{1, 0, 0, 0, "Plain", "", "", {}, {}, {}, {}});
  EXPECT_FALSE(prefs().hasKey("RINGS_FRONT_0"));
  EXPECT_EQ(DataBase::GetRingsFront(0), "");
  EXPECT_TRUE(ParseAppearanceList("").empty());
}

TEST_F(StoreFixture, NumberNotYetSavedReadsAsDefaults) {
  save(kStars);
  EXPECT_EQ(DataBase::GetPopModel(5), 0);
  EXPECT_EQ(DataBase::GetPopName(5), "");
  EXPECT_EQ(DataBase::GetRingsBack(5), "");
  // A negative number is read like any other key that is absent and gives the default.
  EXPECT_EQ(DataBase::GetPopModel(-1), 0);
}

TEST_F(StoreFixture, SwitchGuideAndCountryFlags) {
  // An absent flag reads as 0, and the two flags use it in opposite senses: MUSIC_ 0 means sound
  // on, GUIDE_ 0 means not completed.
  EXPECT_TRUE(DataBase::IsSoundOn());
  EXPECT_FALSE(DataBase::IsGuideCompleted());
  DataBase::SaveSoundStatus(false);
  EXPECT_EQ(prefs().getInt("MUSIC_"), 1);
  DataBase::SaveSoundStatus(true);
  EXPECT_EQ(prefs().getInt("MUSIC_"), 0);
  DataBase::GuidComplete(true);
  EXPECT_EQ(prefs().getInt("GUIDE_"), 1);
  EXPECT_TRUE(DataBase::IsGuideCompleted());
  DataBase::GuidComplete(false);
  EXPECT_EQ(prefs().getInt("GUIDE_"), 0);

  struct Case {
    int32_t stored;
    bool soundOn, guideDone;
  } cases[] = {{0, true, false},   {1, false, true},        {2, false, false},
               {-1, false, false}, {INT_MIN, false, false}, {INT_MAX, false, false}};
  // Only the exact values count. Sound is on for 0 alone and the guide is done for 1 alone, so 2
  // or -1 gives sound off and guide not done.
  for (auto& c : cases) {
    prefs().setInt("MUSIC_", c.stored);
    prefs().setInt("GUIDE_", c.stored);
    EXPECT_EQ(DataBase::IsSoundOn(), c.soundOn) << c.stored;
    EXPECT_EQ(DataBase::IsGuideCompleted(), c.guideDone) << c.stored;
  }

  EXPECT_EQ(DataBase::GetCurrentCountry(), "");
  DataBase::SaveCurrentCountry("Côte d'Ivoire");
  EXPECT_EQ(prefs().getString("COUNTRY_IS_"), "Côte d'Ivoire");
  EXPECT_EQ(DataBase::GetCurrentCountry(), "Côte d'Ivoire");
  EXPECT_EQ(DataBase::GetCurrentCountryScore(), 0);
  DataBase::SaveCurrentCountryScore(-42);
  EXPECT_EQ(prefs().getInt("COUNTRY_SCORE_IS_"), -42);
  EXPECT_EQ(DataBase::GetCurrentCountryScore(), -42);
}

TEST(AppearanceList, WhatTheStoreAppendsReadsBackEntryByEntry) {
  // A long list as the store builds it, one append per slot.
  Runtime engine;
  // The values run from 0 to 12 and start again, so entry 12 is 12 and entry 13 is 0. One-digit
  // and two-digit entries mix, which shows that the text is split at the separator and not by
  // width.
  for (int i = 0; i < 5000; ++i) DataBase::SaveBubblesBack(i % 13);
  auto entries = ParseAppearanceList(DataBase::GetBubblesBack(0));
  ASSERT_EQ(entries.size(), 5000u);
  EXPECT_EQ(entries[12], 12);
  EXPECT_EQ(entries[13], 0);
}

TEST_F(StoreFixture, ExtremeStoredValuesAreReadAndWrittenWithoutHarm) {
  // A counter at its largest value stays there, with one line in the log.
  prefs().setInt("POP_COUNT_", INT_MAX);
  DataBase::SavePopName("Last");
  DataBase::PopIncrement();
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), INT_MAX);
  EXPECT_EQ(DataBase::GetPopName(INT_MAX), "Last");
  // takeNew hands over the lines not yet taken, so exactly one line may have been logged up to
  // here.
  auto lines = engine.log().takeNew();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("counter"), std::string::npos);

  // A negative counter: writes go under that number, nothing is listed for it.
  prefs().setInt("POP_COUNT_", -5);
  DataBase::SaveRingsFront(1);
  DataBase::PopIncrement();
  EXPECT_EQ(DataBase::GetRingsFront(-5), "1?");
  // The counter is still raised by one from a negative value: -5 becomes -4.
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), -4);

  // A text where the counter belongs reads as absent: the next toy is number 0.
  prefs().setString("POP_COUNT_", "lots");
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 0);
  DataBase::SavePopModel(3);
  EXPECT_EQ(DataBase::GetPopModel(0), 3);

  // Huge texts are kept whole and appended to.
  prefs().setInt("POP_COUNT_", 0);
  std::string big(1 << 20, 'x');
  prefs().setString("RINGS_BACK_0", big);
  DataBase::SaveRingsBack(8);
  // The append adds two characters, "8" and "?".
  EXPECT_EQ(DataBase::GetRingsBack(0).size(), big.size() + 2);
  auto entries = ParseAppearanceList(DataBase::GetRingsBack(0));
  // The million x's and the 8 form a single entry before the only "?". It does not start with a
  // number and reads as 0.
  EXPECT_EQ(entries, (std::vector<int32_t>{0}));
  DataBase::SavePopName(big);
  EXPECT_EQ(DataBase::GetPopName(0), big);
}

TEST_F(StoreFixture, MaintenanceComponents) {
  save(kStars);
  DataBase::SaveSoundStatus(false);
  DeleteAllPrefs* clear = nullptr;
  DemoSaveChecl* demo = nullptr;
  engine.registerScene("Tools", [&](Scene& s) {
    Object& o = s.addRoot("Tools");
    clear = &o.add<DeleteAllPrefs>();
    // Disabled while the scene is built, because enabling this component is what wipes the store.
    clear->setEnabled(false);
    demo = &o.add<DemoSaveChecl>();
    demo->all_textures_rings = {3, 1, 4};
  });
  engine.openScene("Tools");
  engine.frame(1.0f / 60);
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 1);  // nothing happens until enabled

  demo->SaveAllRingTextures();
  // The first save raised the counter to 1, so the three textures are appended to the list of toy
  // 1 and toy 0 is untouched.
  EXPECT_EQ(DataBase::GetRingsFront(1), "3?1?4?");

  clear->setEnabled(true);
  // The wipe happens inside setEnabled, with no frame in between. It also removes the stored sound
  // switch, so sound reads as on again.
  EXPECT_TRUE(prefs().all().empty());
  EXPECT_TRUE(DataBase::IsSoundOn());
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 0);
}

TEST(StoreOnDisk, SavedToysAndFlagsSurviveARestartOfTheStore) {
  testing_support::TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  {
    Runtime engine;
    // The file store must be in place before the first save, or the toys would go into the
    // Runtime's earlier store. The inner scope ends this Runtime before the same file is opened
    // again.
    engine.setPrefs(openSqlitePrefs(file));
    save(kStars);
    save(kPhoto);
    DataBase::DeleteSavedPopModel(0);
    DataBase::GuidComplete(true);
    DataBase::SaveCurrentCountry("Norway");
  }
  Runtime engine;
  engine.setPrefs(openSqlitePrefs(file));
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 2);
  EXPECT_EQ(DataBase::GetPopModel(0), 400);
  EXPECT_EQ(DataBase::GetPopName(0), "Stars");
  EXPECT_EQ(DataBase::GetRingsFront(0), "3?12?0?");
  EXPECT_EQ(DataBase::GetPopBgFilePath(1), "/sdcard/DCIM/cat.png");
  EXPECT_EQ(DataBase::GetPopName(1), "My photo?");
  EXPECT_TRUE(DataBase::IsGuideCompleted());
  EXPECT_EQ(DataBase::GetCurrentCountry(), "Norway");
  // A text where the counter belongs, on disk too, reads as absent.
  engine.prefs().setString("POP_COUNT_", "9999999999999999999999");
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 0);
}
