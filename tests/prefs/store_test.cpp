// The SQLite preference store: types, absent keys, groups of writes, and
// what survives closing and reopening the file or a process that dies.
#include <gtest/gtest.h>

#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "prefs/ChildProcess.h"
#include "prefs/PrefsTestUtil.h"

using namespace engine;
using prefs_test::inChild;
using prefs_test::TempDir;

namespace {

// Exercises the preference stores through their common interface, mostly the SQLite one on a file
// in a fresh temporary folder. A test writes through one store, then destroys it or lets a child
// process end without closing it, and reads the file back through a new one. Grouped writes are
// checked from inside the group, from a second store on the same file, and after a reopen. The
// runtime collects log lines, so that a test can also require that opening and reading raised no
// complaint. The last test puts the in-memory store through the same nesting of groups.
struct StoreFixture : ::testing::Test {
  Runtime engine;  // takes the store's log lines
  TempDir dir;
  // Built from `dir`, so it must stay declared after it.
  std::filesystem::path file = prefsFile(dir.path());
  // Opens a new store on the same file at each call. Tests reset the old one first to read what
  // was stored, or keep both open to look at the file as another reader would.
  std::unique_ptr<PreferenceStore> open() { return openSqlitePrefs(file); }
  size_t prefsLogLines() {
    size_t n = 0;
    // Counts the lines that start with the prefix, as rfind from position 0 can match only there.
    for (auto& l : engine.log().lines())
      if (l.rfind("Preferences:", 0) == 0) ++n;
    return n;
  }
};

}  // namespace

TEST_F(StoreFixture, AbsentKeysReadZeroAndEmpty) {
  auto s = open();
  EXPECT_EQ(s->getInt("poped_count"), 0);
  EXPECT_EQ(s->getString("name"), "");
  // The default is only handed back, not stored: the key is still absent afterwards.
  EXPECT_EQ(s->getInt("poped_count", 7), 7);
  EXPECT_EQ(s->getString("name", "x"), "x");
  EXPECT_FALSE(s->hasKey("poped_count"));
  EXPECT_TRUE(s->all().empty());
  EXPECT_EQ(prefsLogLines(), 0u);
}

TEST_F(StoreFixture, IntegersAndTextsKeepTheirTypes) {
  auto s = open();
  // The explicit length keeps all three bytes; built from the bare literal, the string would end
  // at "a".
  const std::string withNul("a\0b", 3);
  EXPECT_TRUE(s->setInt("min", std::numeric_limits<int32_t>::min()));
  EXPECT_TRUE(s->setInt("max", std::numeric_limits<int32_t>::max()));
  EXPECT_TRUE(s->setString("text", "héllo, wörld"));
  EXPECT_TRUE(s->setString("nul", withNul));
  EXPECT_TRUE(s->setString("empty", ""));
  EXPECT_EQ(s->getInt("min"), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(s->getInt("max"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(s->getString("text"), "héllo, wörld");
  EXPECT_EQ(s->getString("nul"), withNul);
  // getString gives "" for an absent key as well, so only hasKey can tell that an empty text was
  // stored.
  EXPECT_TRUE(s->hasKey("empty"));

  // A key of the other type reads as the default.
  EXPECT_EQ(s->getString("max"), "");
  EXPECT_EQ(s->getString("max", "d"), "d");
  EXPECT_EQ(s->getInt("text"), 0);
  EXPECT_EQ(s->getInt("text", -3), -3);

  // Writing the other type replaces the row, type and all.
  EXPECT_TRUE(s->setString("max", "now text"));
  EXPECT_EQ(s->getInt("max"), 0);
  EXPECT_EQ(s->getString("max"), "now text");

  auto all = s->all();
  // The five are min, max, text, nul and empty; max was written twice, with two types, and still
  // counts once.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(std::get<int32_t>(all.at("min")), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(std::get<std::string>(all.at("nul")), withNul);
}

TEST_F(StoreFixture, KeysAreDataNotSql) {
  auto s = open();
  const std::string nasty = "x'); DROP TABLE prefs; --";
  EXPECT_TRUE(s->setInt(nasty, 1));
  EXPECT_TRUE(s->setString("\"quoted\" key", "'value'"));
  // The empty string is a key like others and must be kept apart from an absent one.
  EXPECT_TRUE(s->setInt("", 2));
  EXPECT_EQ(s->getInt(nasty), 1);
  EXPECT_EQ(s->getString("\"quoted\" key"), "'value'");
  EXPECT_EQ(s->getInt(""), 2);
  s.reset();
  s = open();
  EXPECT_EQ(s->all().size(), 3u);
}

TEST_F(StoreFixture, DeletingKeys) {
  auto s = open();
  s->setInt("a", 1);
  s->setInt("b", 2);
  s->setString("c", "3");
  EXPECT_TRUE(s->deleteKey("a"));
  // Deleting a key that is not there counts as success, so callers need not check first.
  EXPECT_TRUE(s->deleteKey("never there"));
  EXPECT_FALSE(s->hasKey("a"));
  EXPECT_EQ(s->getInt("b"), 2);
  EXPECT_TRUE(s->deleteAll());
  EXPECT_TRUE(s->all().empty());
  // The store is closed before the next one opens, so the emptiness is read from the file and not
  // from the old store.
  s.reset();
  EXPECT_TRUE(open()->all().empty());
}

TEST_F(StoreFixture, EverythingSurvivesCloseAndReopen) {
  {
    auto s = open();
    for (int i = 0; i < 200; ++i) s->setInt("toy_" + std::to_string(i), i * 3);
    s->setString("MyFlag", "ukraine");
  }
  auto s = open();
  for (int i = 0; i < 200; ++i) EXPECT_EQ(s->getInt("toy_" + std::to_string(i)), i * 3);
  EXPECT_EQ(s->getString("MyFlag"), "ukraine");
  EXPECT_EQ(prefsLogLines(), 0u);
  // A healthy file is never moved aside.
  EXPECT_TRUE(prefs_test::filesWith(dir.path(), "damaged").empty());
}

TEST_F(StoreFixture, WritesOfAProcessThatDiesWithoutClosingAreThere) {
  int rc = inChild([&] {
    // The store is opened inside the child, so that no SQLite connection is shared between two
    // processes. The return codes tell the failures apart: 1 for a single integer, 2 for the text,
    // 3 for the group's commit.
    auto s = openSqlitePrefs(file);
    for (int i = 0; i < 100; ++i)
      if (!s->setInt("k" + std::to_string(i), i)) return 1;
    if (!s->setString("last", "written")) return 2;
    s->begin();
    s->setInt("grouped_a", 1);
    s->setInt("grouped_b", 2);
    if (!s->commit()) return 3;
    s.release();  // as in a crash: no close, no checkpoint
    return 0;
  });
  ASSERT_EQ(rc, 0);
  auto s = open();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(s->getInt("k" + std::to_string(i)), i);
  EXPECT_EQ(s->getString("last"), "written");
  EXPECT_EQ(s->getInt("grouped_a"), 1);
  EXPECT_EQ(s->getInt("grouped_b"), 2);
}

TEST_F(StoreFixture, ACommittedGroupIsStoredWhole) {
  auto s = open();
  s->begin();
  EXPECT_TRUE(s->setInt("a", 1));
  EXPECT_TRUE(s->setString("b", "two"));
  EXPECT_EQ(s->getInt("a"), 1);  // the group reads its own writes
  EXPECT_TRUE(s->commit());
  s.reset();
  s = open();
  EXPECT_EQ(s->getInt("a"), 1);
  EXPECT_EQ(s->getString("b"), "two");
}

TEST_F(StoreFixture, ARolledBackGroupLeavesNothing) {
  auto s = open();
  s->setInt("kept", 5);
  s->begin();
  s->setInt("kept", 6);
  s->setInt("new", 1);
  // The same key is changed and then deleted in the group, so the rollback has to bring back the
  // value from before the group, 5, and not the 6 written in between.
  s->deleteKey("kept");
  s->rollback();
  EXPECT_EQ(s->getInt("kept"), 5);
  EXPECT_FALSE(s->hasKey("new"));
  {
    PrefsTransaction t(*s);  // ends without commit: rolled back
    s->setInt("new", 2);
  }
  EXPECT_FALSE(s->hasKey("new"));
  {
    PrefsTransaction t(*s);
    s->setInt("new", 3);
    // After this commit the end of `t` must not roll anything back; the reopened store below has
    // to find 3.
    EXPECT_TRUE(t.commit());
  }
  s.reset();
  s = open();
  EXPECT_EQ(s->getInt("kept"), 5);
  EXPECT_EQ(s->getInt("new"), 3);
}

// Follows the depth of the nesting: two begins make it 2, the inner commit brings it to 1 with
// nothing visible outside, another begin and rollback go to 2 and back to 1, and the last commit
// reaches 0 and writes.
TEST_F(StoreFixture, OnlyTheOutermostCommitWrites) {
  auto s = open();
  s->begin();
  s->setInt("outer", 1);
  s->begin();
  s->setInt("inner", 2);
  // The inner commit reports success though its writes still depend on the outer group.
  EXPECT_TRUE(s->commit());
  // Another reader of the file sees nothing yet.
  EXPECT_FALSE(open()->hasKey("inner"));
  s->begin();
  s->setInt("undone", 3);
  s->rollback();  // undoes its own group only
  EXPECT_FALSE(s->hasKey("undone"));
  // The rollback of the second inner group must not touch the first, which was already merged into
  // the outer one.
  EXPECT_EQ(s->getInt("inner"), 2);
  EXPECT_TRUE(s->commit());
  auto other = open();
  EXPECT_EQ(other->getInt("outer"), 1);
  EXPECT_EQ(other->getInt("inner"), 2);
  EXPECT_FALSE(other->hasKey("undone"));
  // An unmatched commit answers false, so a begin and commit that do not pair up can be noticed.
  EXPECT_FALSE(s->commit());  // nothing open
}

TEST_F(StoreFixture, ACrashInTheMiddleOfAGroupLeavesNoneOfIt) {
  {
    auto s = open();
    // Stored and closed before the child starts, so that 10 is the last committed value the crash
    // must leave.
    s->setInt("PopCount", 10);
  }
  int rc = inChild([&] {
    auto s = openSqlitePrefs(file);
    s->begin();
    s->setInt("PopCount", 11);
    s->setString("toy_0_name", "half");
    s->setInt("toy_0_color", 3);
    s.release();  // dies before the rest of the group and its commit
    return 0;
  });
  ASSERT_EQ(rc, 0);
  auto s = open();
  EXPECT_EQ(s->getInt("PopCount"), 10);
  EXPECT_FALSE(s->hasKey("toy_0_name"));
  EXPECT_FALSE(s->hasKey("toy_0_color"));
  // Only PopCount is left; the count would also show a stray row that the checks by name do not
  // ask for.
  EXPECT_EQ(s->all().size(), 1u);
}

TEST_F(StoreFixture, ACrashInAGroupTooBigForMemoryLeavesNoneOfIt) {
  // Several megabytes: SQLite spills the uncommitted pages into its log file
  // before the crash, and must still ignore them afterwards.
  {
    auto s = open();
    s->setInt("before", 1);
  }
  int rc = inChild([&] {
    auto s = openSqlitePrefs(file);
    s->begin();
    // 3000 texts of 2000 bytes make about 6 MB in one open group.
    const std::string big(2000, 'x');
    for (int i = 0; i < 3000; ++i)
      if (!s->setString("big" + std::to_string(i), big)) return 1;
    s.release();
    return 0;
  });
  ASSERT_EQ(rc, 0);
  std::error_code ec;
  EXPECT_GT(std::filesystem::file_size(file.string() + "-wal", ec), 1000000u) << "the group did not spill";
  auto s = open();
  EXPECT_EQ(s->getInt("before"), 1);
  // Just the key `before` remains, out of 3001 written in all.
  EXPECT_EQ(s->all().size(), 1u);
  EXPECT_EQ(prefsLogLines(), 0u);
}

TEST_F(StoreFixture, TheFileIsWriteAheadLogged) {
  // The temporary store is destroyed at the end of this statement, so the file is then read with
  // no store open on it.
  open()->setInt("a", 1);
  // Byte 18 of a database header is 2 once the file is in WAL mode.
  std::string head = prefs_test::readFile(file).substr(0, 20);
  // The signature is 16 bytes with its closing NUL, so the length is given; the literal alone
  // would yield 15.
  ASSERT_EQ(head.substr(0, 16), std::string("SQLite format 3\0", 16));
  EXPECT_EQ(head[18], 2);
}

TEST(MemoryPrefsGroups, NestLikeTheFileStore) {
  MemoryPrefs s;
  s.setInt("a", 1);
  s.begin();
  s.setInt("b", 2);
  s.begin();
  s.setInt("c", 3);
  s.rollback();
  EXPECT_FALSE(s.hasKey("c"));
  EXPECT_TRUE(s.commit());
  EXPECT_EQ(s.getInt("b"), 2);
  // deleteAll must be undone like a single write: the rollback brings back both a and b, hence the
  // count of 2. The commit after it finds no group open and fails, as in the file store.
  s.begin();
  s.deleteAll();
  s.rollback();
  EXPECT_EQ(s.all().size(), 2u);
  EXPECT_FALSE(s.commit());
}
