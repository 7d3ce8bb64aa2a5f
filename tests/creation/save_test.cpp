#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <limits>

#include "CreationFixture.h"
#include "engine/runtime/Runtime.h"
#include "support/TempDir.h"

using namespace game;

using namespace engine;
using creationtest::CreationFixture;
using creationtest::kDt;

namespace {

// A store that passes everything to a real one and notes each write in
// order; `dieAfter` ends the process (as a kill would) right after that
// many writes have gone through.
class WatchedStore : public PreferenceStore {
 public:
  explicit WatchedStore(std::unique_ptr<PreferenceStore> inner) : inner_(std::move(inner)) {}
  std::vector<std::string> writes;
  int dieAfter = -1;

  int32_t getInt(const std::string& k, int32_t f) override { return inner_->getInt(k, f); }
  std::string getString(const std::string& k, const std::string& f) override { return inner_->getString(k, f); }
  bool setInt(const std::string& k, int32_t v) override {
    bool ok = inner_->setInt(k, v);
    noted(k + "=" + std::to_string(v));
    return ok;
  }
  bool setString(const std::string& k, const std::string& v) override {
    bool ok = inner_->setString(k, v);
    noted(k + "=" + v);
    return ok;
  }
  bool hasKey(const std::string& k) override { return inner_->hasKey(k); }
  bool deleteKey(const std::string& k) override { return inner_->deleteKey(k); }
  bool deleteAll() override { return inner_->deleteAll(); }
  std::map<std::string, Value> all() override { return inner_->all(); }
  void begin() override { inner_->begin(); }
  bool commit() override { return inner_->commit(); }
  void rollback() override { inner_->rollback(); }

 private:
  void noted(std::string what) {
    writes.push_back(std::move(what));
    if (dieAfter >= 0 && int(writes.size()) >= dieAfter) _exit(0);
  }
  std::unique_ptr<PreferenceStore> inner_;
};

struct SaveFixture : CreationFixture {
  WatchedStore* watched = nullptr;
  void SetUp() override {
    auto w = std::make_unique<WatchedStore>(std::make_unique<MemoryPrefs>());
    watched = w.get();
    engine.setPrefs(std::move(w));
    open();
    openDesigner();
  }
  // Paints slot i's four parts with 1+i, 2+i, 3+i, 4+i and fills the rest.
  void fill() {
    int i = 0;
    for (auto& slot : toy().creatingPops) {
      slot->FrontRingIndex = 1 + i;
      slot->BackRingIndex = 2 + i;
      slot->FrontBubbleIndex = 3 + i;
      slot->BackBubbleIndex = 4 + i;
      ++i;
    }
    toy().PopBgIndex = 5;
    toy().PopName = "Mine";
  }
};

}  // namespace

TEST_F(SaveFixture, WritesEveryKeyInItsOrderUnderTheCounterAndRaisesTheCounterLast) {
  DataBase::PopIncrement();  // one toy saved before: this one is number 1
  fill();
  toy().PopPageIndex = -1;
  toy().PopBgFilePath = "/pictures/a?b.png";
  toy().PopSoundIndex = -1;
  toy().PopAudioFilePath = "/music/pop.ogg";
  watched->writes.clear();
  ASSERT_TRUE(toy().SaveToDataBase());
  std::vector<std::string> expected{"POP_MODEL_1=0"};
  const char* lists[] = {"RINGS_FRONT_1=", "RINGS_BACK_1=", "BUBBLE_FRONT_1=", "BUBBLE_BACK_1="};
  for (int l = 0; l < 4; ++l) {
    std::string list;
    for (int s = 0; s < 6; ++s) {
      list += std::to_string(l + 1 + s) + "?";
      expected.push_back(lists[l] + list);
    }
  }
  for (const char* w : {"POP_TEXTURE_1=5", "POP_MUSIC_1=-1", "POP_BG_1=-1", "POP_BG_FILE_PATH1=/pictures/a?b.png",
                        "POP_AUDIO_FILE_PATH1=/music/pop.ogg", "POP_NAME_1=Mine", "POP_COUNT_=2"})
    expected.push_back(w);
  EXPECT_EQ(watched->writes, expected);
}

TEST_F(SaveFixture, CatalogueBackgroundAndSoundStoreNoPaths) {
  fill();
  toy().PopPageIndex = 3;
  toy().PopBgFilePath = "/old/pick.png";
  toy().PopSoundIndex = 2;
  toy().PopAudioFilePath = "/old/pick.mp3";
  toy().SaveToDataBase();
  EXPECT_EQ(DataBase::GetPopBg(0), 3);
  EXPECT_EQ(DataBase::GetPopMusic(0), 2);
  EXPECT_FALSE(engine.prefs().hasKey("POP_BG_FILE_PATH0"));
  EXPECT_FALSE(engine.prefs().hasKey("POP_AUDIO_FILE_PATH0"));
}

TEST_F(SaveFixture, SavingOneToyTwiceStoresTwoToysWithTheSameContent) {
  fill();
  toy().SaveToDataBase();
  toy().SaveToDataBase();
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 2);
  for (int n : {0, 1}) {
    EXPECT_EQ(DataBase::GetRingsFront(n), "1?2?3?4?5?6?");
    EXPECT_EQ(DataBase::GetBubblesBack(n), "4?5?6?7?8?9?");
    EXPECT_EQ(DataBase::GetPopName(n), "Mine");
    EXPECT_EQ(DataBase::GetPopTexture(n), 5);
  }
  EXPECT_EQ(toy().PopName, "Mine");  // the toy itself is left as it was
}

// A counter at its largest value cannot give the toy a number of its own:
// the save says it failed, and the counter does not wrap.
TEST_F(SaveFixture, ACounterAtItsLargestValueFailsTheSave) {
  fill();
  engine.prefs().setInt("POP_COUNT_", std::numeric_limits<int32_t>::max());
  EXPECT_FALSE(toy().SaveToDataBase());
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), std::numeric_limits<int32_t>::max());
  bool said = false;
  for (auto& l : engine.log().lines()) said = said || l.rfind("Saving the toy failed", 0) == 0;
  EXPECT_TRUE(said);
}

TEST_F(SaveFixture, AToyWithoutSlotsSavesNoLists) {
  toy().creatingPops.clear();
  toy().SaveToDataBase();
  EXPECT_FALSE(engine.prefs().hasKey("RINGS_FRONT_0"));
  EXPECT_FALSE(engine.prefs().hasKey("BUBBLE_BACK_0"));
  EXPECT_EQ(DataBase::GetCurrentPopNumber(), 1);
}

// Names a player can type or paste: very long, with control characters,
// with emoji and other scripts. Each is stored and shown as it is, and
// nothing else in the store changes.
struct NameCase {
  const char* label;
  std::string name;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class OddNames : public SaveFixture, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OddNames, AreStoredAndShownAsTypedWithNothingElseChanged) {
  const auto& name = GetParam().name;
  fill();
  toy().SaveToDataBase();  // toy 0, to see that it stays as it was
  auto before = engine.prefs().all();
  goTo(8);
  d.nameField->setText(name);
  EXPECT_TRUE(d.saveButton->interactable);
  d.designer->SavingCompletePop();
  EXPECT_EQ(d.completedTitle->text, name);
  EXPECT_EQ(DataBase::GetPopName(1), name);
  auto after = engine.prefs().all();
  for (auto& [k, v] : before)
    if (k != "POP_COUNT_") {
      EXPECT_EQ(after[k], v) << k;
    }
  d.designer->ForcelyGoToHome();
  d.galleryObject->setActive(true);
  engine.frame(kDt);
  ASSERT_EQ(d.gallery->my_stored_popits.size(), 2u);
  EXPECT_EQ(d.gallery->my_stored_popits[1]->get<MyPopItButton>()->ModelText->text, name);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OddNames,
    ::testing::Values(NameCase{"TenThousandCharacters", std::string(10000, 'n')},
                      NameCase{"ControlCharacters", std::string("a\tb\nc\rd\x01\x7f")},
                      NameCase{"EmbeddedNul", std::string("be\0fore", 7)},
                      NameCase{"Emoji", "Pop \xF0\x9F\x8E\x88\xF0\x9F\xA6\x84 \xE3\x83\x9D\xE3\x83\x83\xE3\x83\x97"},
                      NameCase{"QuestionMarksAndQuotes", "a?b'); DROP TABLE prefs; --"}),
    [](const auto& info) { return std::string(info.param.label); });

// A save killed part way (the process dies between two writes) on a real
// SQLite file: the store is as it was before the save, and the next save
// takes the same number with lists of exactly one entry per slot.
class KilledSave : public ::testing::TestWithParam<int> {};

namespace {
// Runs a designer over the SQLite file at `file`; with dieAfter >= 0 it saves
// a toy and the process dies after that many writes of the save.
int runSave(const std::filesystem::path& file, int dieAfter) {
  Runtime engine;
  auto w = std::make_unique<WatchedStore>(openSqlitePrefs(file));
  auto* watched = w.get();
  engine.setPrefs(std::move(w));
  designertest::Designer d;
  engine.registerScene("Game", [&](Scene& s) { d = designertest::buildDesigner(s); });
  engine.openScene("Game");
  engine.frame(kDt);
  d.designer->ActivateCreatePopUI();
  engine.frame(kDt);
  auto& toy = *d.designer->all_creating_pops;
  for (auto& slot : toy.creatingPops) slot->FrontRingIndex = 7;
  toy.PopName = "Killed";
  watched->writes.clear();
  watched->dieAfter = dieAfter;
  bool ok = toy.SaveToDataBase();
  return ok ? 0 : 1;
}
}  // namespace

namespace {
// The save runs in a child process, which may die without cleaning up.
int saveInChild(const std::filesystem::path& file, int dieAfter) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(runSave(file, dieAfter));
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
}  // namespace

TEST_P(KilledSave, LeavesTheStoreAsItWasBefore) {
  testing_support::TempDir dir;
  auto file = dir.path() / "prefs.sqlite3";
  // One toy stored whole first.
  ASSERT_EQ(saveInChild(file, -1), 0);
  std::map<std::string, PreferenceStore::Value> before;
  {
    auto store = openSqlitePrefs(file);
    before = store->all();
    ASSERT_EQ(store->getInt("POP_COUNT_"), 1);
  }
  ASSERT_EQ(saveInChild(file, GetParam()), 0);
  {
    auto store = openSqlitePrefs(file);
    EXPECT_EQ(store->all(), before);
  }
  // The next save gets number 1, with nothing appended to leftovers.
  ASSERT_EQ(saveInChild(file, -1), 0);
  auto store = openSqlitePrefs(file);
  EXPECT_EQ(store->getInt("POP_COUNT_"), 2);
  EXPECT_EQ(store->getString("RINGS_FRONT_1"), "7?7?7?7?7?7?");
  EXPECT_EQ(store->getString("POP_NAME_1"), "Killed");
}

// After the model key, in the middle of the lists, after the name, and after
// the counter's write but before the group is committed.
INSTANTIATE_TEST_SUITE_P(Points, KilledSave, ::testing::Values(1, 9, 29, 30));
