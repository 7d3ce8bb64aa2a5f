// A store file that cannot be read is kept under another name and replaced
// by a fresh one holding every key still readable, with one log line and a
// notice for the player; nothing stored is lost silently.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "prefs/PrefsTestUtil.h"

using namespace engine;
using prefs_test::filesWith;
using prefs_test::readFile;
using prefs_test::TempDir;
using prefs_test::writeFile;
namespace fs = std::filesystem;

namespace {

struct DamageFixture : ::testing::Test {
  Runtime engine;
  TempDir dir;
  fs::path file = prefsFile(dir.path());

  std::vector<std::string> prefsLog() {
    std::vector<std::string> out;
    for (auto& l : engine.log().lines())
      if (l.rfind("Preferences:", 0) == 0) out.push_back(l);
    return out;
  }

  // The store works, and keeps what it is given across a reopen.
  void expectFreshAndWorking() {
    auto s = openSqlitePrefs(file);
    EXPECT_TRUE(s->all().empty());
    EXPECT_TRUE(s->setInt("after", 42));
    s.reset();
    EXPECT_EQ(openSqlitePrefs(file)->getInt("after"), 42);
  }

  // Fills a store with `count` keys of `size`-byte values and closes it.
  void fill(int count, size_t size) {
    auto s = openSqlitePrefs(file);
    PrefsTransaction group(*s);
    for (int i = 0; i < count; ++i) s->setString(key(i), value(i, size));
    group.commit();
  }
  static std::string key(int i) { return "key" + std::to_string(1000 + i); }
  static std::string value(int i, size_t size) { return std::string(size, char('a' + i % 26)); }

  // The reopened store holds only keys it was given, each with its value,
  // at least `atLeast` of them; the line and the notice say so on one line.
  void expectRescued(int count, size_t size, size_t atLeast) {
    auto s = openSqlitePrefs(file);
    auto rows = s->all();
    EXPECT_GE(rows.size(), atLeast);
    EXPECT_LE(rows.size(), size_t(count));
    for (int i = 0; i < count; ++i) {
      auto it = rows.find(key(i));
      if (it != rows.end()) {
        EXPECT_EQ(std::get<std::string>(it->second), value(i, size)) << key(i);
      }
    }
    EXPECT_NE(s->notice().find(std::to_string(rows.size()) + " entries were rescued"), std::string::npos)
        << s->notice();
    EXPECT_TRUE(s->setInt("after", 42));
    s.reset();
    EXPECT_EQ(openSqlitePrefs(file)->getInt("after"), 42);
    expectOneLineAndAside();
    auto lines = prefsLog();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(std::to_string(rows.size()) + " keys were rescued"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find('\n'), std::string::npos) << lines[0];
    EXPECT_FALSE(fs::exists(file.string() + ".salvage"));
  }

  // Exactly one line, naming the file and where it went; returns that place.
  fs::path expectOneLineAndAside() {
    auto lines = prefsLog();
    EXPECT_EQ(lines.size(), 1u);
    auto aside = keptAside();
    EXPECT_EQ(aside.size(), 1u);
    if (lines.size() != 1 || aside.size() != 1) return {};
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(aside[0].string()), std::string::npos) << lines[0];
    return aside[0];
  }

  // The kept files themselves, not their logs.
  std::vector<fs::path> keptAside() {
    std::vector<fs::path> out;
    for (auto& p : filesWith(dir.path(), ".damaged-")) {
      std::string n = p.string();
      if (!n.ends_with("-wal") && !n.ends_with("-shm")) out.push_back(p);
    }
    return out;
  }

  std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string out(n, '\0');
    for (auto& c : out) c = static_cast<char>(rng());
    return out;
  }
};

}  // namespace

TEST_F(DamageFixture, GarbageIsKeptAsideAndReplaced) {
  const std::string garbage = randomBytes(8192, 1);
  writeFile(file, garbage);
  expectFreshAndWorking();
  fs::path aside = expectOneLineAndAside();
  EXPECT_TRUE(readFile(aside) == garbage) << "size " << readFile(aside).size();
  EXPECT_NE(prefsLog().at(0).find("not an SQLite database"), std::string::npos) << prefsLog().at(0);
}

// The notice is said in the language spoken when the game shows it, which
// the store, opened before the language is chosen, does not know yet.
TEST_F(DamageFixture, TheNoticeIsSaidInTheLanguageSpokenWhenShown) {
  writeFile(file, randomBytes(8192, 3));
  auto s = openSqlitePrefs(file);
  EXPECT_EQ(s->notice(), "Your saved data was damaged and could not be read: the game starts afresh");
  setCatalogueFolder(POPIT_BINARY_DIR "/locale");
  ASSERT_TRUE(useLanguage("de"));
  EXPECT_EQ(s->notice(), "Deine Daten waren kaputt und nicht lesbar: das Spiel fängt neu an");
  useLanguage("en");
}

TEST_F(DamageFixture, ATruncatedDatabaseKeepsTheKeysOfItsFirstHalf) {
  fill(300, 300);
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));  // all of it is in the file itself
  auto size = fs::file_size(file);
  ASSERT_GT(size, 8 * 4096u);
  fs::resize_file(file, size / 2);
  const std::string truncated = readFile(file);

  expectRescued(300, 300, 100);
  auto aside = keptAside();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(readFile(aside[0]) == truncated) << "size " << readFile(aside[0]).size();
}

TEST_F(DamageFixture, AFolderInTheWayIsKeptAsideAndReplaced) {
  fs::create_directory(file);
  writeFile(file / "inside.txt", "kept");
  expectFreshAndWorking();
  fs::path aside = expectOneLineAndAside();
  EXPECT_EQ(readFile(aside / "inside.txt"), "kept");
  EXPECT_NE(prefsLog().at(0).find("folder"), std::string::npos) << prefsLog().at(0);
}

TEST_F(DamageFixture, ADatabaseOfAnotherShapeIsKeptAsideAndReplaced) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'00')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string before = readFile(file);
  expectFreshAndWorking();
  fs::path aside = expectOneLineAndAside();
  EXPECT_TRUE(readFile(aside) == before) << "size " << readFile(aside).size();
}

TEST_F(DamageFixture, TheLogOfADamagedFileGoesWithIt) {
  // A log left beside a fresh file would be replayed into it.
  writeFile(file, randomBytes(4096, 2));
  const std::string wal = randomBytes(5000, 3);
  writeFile(file.string() + "-wal", wal);
  writeFile(file.string() + "-shm", randomBytes(100, 4));
  expectFreshAndWorking();
  fs::path aside = expectOneLineAndAside();
  EXPECT_TRUE(readFile(aside.string() + "-wal") == wal) << "size " << readFile(aside.string() + "-wal").size();
}

TEST_F(DamageFixture, EachDamagedFileKeepsItsOwnName) {
  writeFile(file, "first garbage, not a database at all, long enough to have a header ............");
  openSqlitePrefs(file);
  writeFile(file, "second garbage, not a database at all, long enough to have a header ...........");
  openSqlitePrefs(file);
  auto aside = keptAside();
  ASSERT_EQ(aside.size(), 2u);
  std::set<std::string> contents{readFile(aside[0]), readFile(aside[1])};
  EXPECT_EQ(contents.size(), 2u);
  EXPECT_EQ(prefsLog().size(), 2u);
}

TEST_F(DamageFixture, AnEmptyFileIsAnEmptyStore) {
  writeFile(file, "");
  expectFreshAndWorking();
  EXPECT_TRUE(prefsLog().empty());
  EXPECT_TRUE(keptAside().empty());
}

// One torn page costs the keys on it, never the keys after it: not the
// first page (the file's header and its schema), not the table's root.
TEST_F(DamageFixture, ATornPageCostsOnlyTheKeysOnIt) {
  struct Case {
    const char* what;
    size_t page;     // 0-based
    size_t offset;   // into the page
    size_t atLeast;  // keys still there, of 300
  } cases[] = {
      {"the file header", 0, 0, 300},
      {"the schema", 0, 100, 300},
      {"the table's root", 1, 0, 290},  // its few dividing rows are on it
      {"a leaf", 3, 0, 285},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    engine.log().clear();
    fill(300, 300);
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 6 * 4096u);
    for (size_t i = 0; i < 64; ++i) bytes[c.page * 4096 + c.offset + i] = static_cast<char>(0xA5);
    writeFile(file, bytes);
    expectRescued(300, 300, c.atLeast);
    auto aside = keptAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(readFile(aside[0]) == bytes);
  }
}

// Long values run on over overflow pages; deleted keys whose pages went to
// the free list stay deleted, whether the deleting SQLite wiped the freed
// pages (Debian's does) or left their bytes there (the browser's does).
TEST_F(DamageFixture, LongValuesComeBackWholeAndDeletedKeysStayDeleted) {
  for (bool wiped : {true, false}) {
    SCOPED_TRACE(wiped ? "deleted by the store" : "deleted leaving the freed pages as they were");
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    engine.log().clear();
    fill(60, 9000);
    if (wiped) {
      auto s = openSqlitePrefs(file);
      for (int i = 0; i < 30; ++i) s->deleteKey(key(i));
    } else {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      ASSERT_EQ(sqlite3_exec(db, "PRAGMA secure_delete=OFF; DELETE FROM prefs WHERE key < 'key1030'", nullptr, nullptr,
                             nullptr),
                SQLITE_OK);
      sqlite3_close(db);
    }
    std::string bytes = readFile(file);
    for (size_t i = 0; i < 64; ++i) bytes[100 + i] = static_cast<char>(0xA5);  // the schema: raw pages only
    writeFile(file, bytes);
    auto s = openSqlitePrefs(file);
    auto rows = s->all();
    EXPECT_EQ(rows.size(), 30u);
    for (int i = 0; i < 60; ++i) {
      auto it = rows.find(key(i));
      if (i < 30) {
        EXPECT_TRUE(it == rows.end()) << key(i) << " came back";
      } else if (it == rows.end()) {
        ADD_FAILURE() << key(i) << " was lost";
      } else {
        EXPECT_EQ(std::get<std::string>(it->second), value(i, 9000)) << key(i);
      }
    }
  }
}

// A value changed since the last checkpoint lives in the write-ahead log;
// the main file's older copy, read from the raw pages, never rolls it back.
TEST_F(DamageFixture, TheLogsNewerValuesWinOverTheRawPages) {
  fill(300, 300);
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE prefs SET value = 'newer' WHERE key = 'key1299'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_TRUE(fs::exists(file.string() + "-wal"));
  std::string bytes = readFile(file);
  for (size_t i = 0; i < 64; ++i) bytes[3 * 4096 + i] = static_cast<char>(0xA5);  // a leaf of old keys
  writeFile(file, bytes);
  auto s = openSqlitePrefs(file);
  EXPECT_EQ(s->getString("key1299", "lost"), "newer");
  EXPECT_EQ(s->getString("key1298", "lost"), value(298, 300));
}

// Integers keep their type and sign through the raw pages.
TEST_F(DamageFixture, IntegersOfEveryWidthAreRescued) {
  const int32_t values[] = {0, 1, -1, 127, -128, 32767, -40000, 8388607, -8388608, 2147483647, -2147483647 - 1};
  {
    auto s = openSqlitePrefs(file);
    for (size_t i = 0; i < std::size(values); ++i) s->setInt("int" + std::to_string(i), values[i]);
    s->setString("text", "a text");
  }
  std::string bytes = readFile(file);
  for (size_t i = 0; i < 64; ++i) bytes[100 + i] = static_cast<char>(0xA5);  // the schema is gone
  writeFile(file, bytes);
  auto s = openSqlitePrefs(file);
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(s->getInt("int" + std::to_string(i), 99), values[i]) << i;
  EXPECT_EQ(s->getString("text"), "a text");
}
