// A store file that cannot be read is kept under another name and replaced
// by a fresh one, with one log line; nothing stored is lost silently.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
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
  Engine engine;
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

TEST_F(DamageFixture, ATruncatedDatabaseIsKeptAsideAndReplaced) {
  {
    auto s = openSqlitePrefs(file);
    const std::string value(300, 'v');
    for (int i = 0; i < 300; ++i) s->setString("key" + std::to_string(i), value);
  }
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));  // all of it is in the file itself
  auto size = fs::file_size(file);
  ASSERT_GT(size, 8 * 4096u);
  fs::resize_file(file, size / 2);
  const std::string truncated = readFile(file);

  expectFreshAndWorking();
  fs::path aside = expectOneLineAndAside();
  EXPECT_TRUE(readFile(aside) == truncated) << "size " << readFile(aside).size();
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

TEST_F(DamageFixture, ATornPageIsKeptAsideAndReplaced) {
  {
    auto s = openSqlitePrefs(file);
    const std::string value(300, 'v');
    for (int i = 0; i < 300; ++i) s->setString("key" + std::to_string(i), value);
  }
  std::string bytes = readFile(file);
  ASSERT_GT(bytes.size(), 6 * 4096u);
  for (size_t i = 0; i < 64; ++i) bytes[3 * 4096 + i] = static_cast<char>(0xA5);
  writeFile(file, bytes);
  expectFreshAndWorking();
  fs::path aside = expectOneLineAndAside();
  EXPECT_TRUE(readFile(aside) == bytes);
}
