// When the store cannot write (no folder, no permission, a full disk), it
// says so once, keeps going, and never reports a lost write as stored.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>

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
namespace fs = std::filesystem;

namespace {

constexpr int kSkip = 77;

size_t prefsLogLines(Engine& e) {
  size_t n = 0;
  for (auto& l : e.log().lines())
    if (l.rfind("Preferences:", 0) == 0) ++n;
  return n;
}

std::string lastLine(Engine& e) { return e.log().lines().empty() ? "" : e.log().lines().back(); }

// In a child process: fails with the line number of the first check that does not hold.
#define CHILD_CHECK(cond)                                             \
  do {                                                                \
    if (!(cond)) {                                                    \
      std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      return 1;                                                       \
    }                                                                 \
  } while (0)

// Root writes anywhere: drop to an ordinary user so that permissions count.
bool becomeOrdinaryUser() {
  if (geteuid() != 0) return true;
  return setgid(65534) == 0 && setuid(65534) == 0 && geteuid() != 0;
}

void expectChildPassed(int rc) {
  if (rc == kSkip) GTEST_SKIP() << "cannot drop root's privileges here";
  EXPECT_EQ(rc, 0);
}

// The disk as this process sees it: full (no file may grow, so every write
// that needs more room fails) or with its room back.
class Disk {
 public:
  Disk() {
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &room_);
  }
  bool fill() {
    rlimit none = room_;
    none.rlim_cur = 0;
    return setrlimit(RLIMIT_FSIZE, &none) == 0;
  }
  bool makeRoom() { return setrlimit(RLIMIT_FSIZE, &room_) == 0; }

 private:
  rlimit room_{};
};

}  // namespace

TEST(StoreFailure, NoFolderForTheFileKeepsTheRunGoingInMemory) {
  Runtime engine;
  TempDir dir;
  prefs_test::writeFile(dir / "data", "a file where the data folder should be");
  fs::path file = prefsFile(dir / "data");
  auto s = openSqlitePrefs(file);
  ASSERT_EQ(prefsLogLines(engine), 1u);
  EXPECT_NE(lastLine(engine).find(file.string()), std::string::npos) << lastLine(engine);
  EXPECT_NE(lastLine(engine).find("is not a folder"), std::string::npos) << lastLine(engine);

  EXPECT_FALSE(s->setInt("PopCount", 3));  // not stored, and it says so
  EXPECT_EQ(s->getInt("PopCount"), 3);     // but this run goes on with it
  s->begin();
  s->setString("name", "x");
  EXPECT_FALSE(s->commit());
  EXPECT_EQ(prefsLogLines(engine), 1u);
  EXPECT_EQ(prefs_test::readFile(dir / "data"), "a file where the data folder should be");
}

TEST(StoreFailure, AnUnwritableFolderIsNamed) {
  TempDir dir(fs::temp_directory_path());  // a place an ordinary user can reach
  fs::create_directory(dir / "locked");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "locked").c_str(), 0555);
  fs::path file = prefsFile(dir / "locked");
  expectChildPassed(inChild([&] {
    if (!becomeOrdinaryUser()) return kSkip;
    Runtime engine;
    auto s = openSqlitePrefs(file);
    CHILD_CHECK(prefsLogLines(engine) == 1);
    CHILD_CHECK(lastLine(engine).find(file.string()) != std::string::npos);
    CHILD_CHECK(lastLine(engine).find("Permission denied") != std::string::npos);
    CHILD_CHECK(!s->setInt("a", 1));
    CHILD_CHECK(s->getInt("a") == 1);
    CHILD_CHECK(prefsLogLines(engine) == 1);
    CHILD_CHECK(!fs::exists(file));
    return 0;
  }));
}

TEST(StoreFailure, AReadOnlyFileReadsAndRefusesWrites) {
  TempDir dir(fs::temp_directory_path());
  ::chmod(dir.path().c_str(), 0777);
  fs::path file = prefsFile(dir.path());
  {
    Runtime engine;
    auto s = openSqlitePrefs(file);
    s->setInt("kept", 7);
  }
  ::chmod(file.c_str(), 0444);
  expectChildPassed(inChild([&] {
    if (!becomeOrdinaryUser()) return kSkip;
    Runtime engine;
    auto s = openSqlitePrefs(file);
    CHILD_CHECK(prefsLogLines(engine) == 0);
    CHILD_CHECK(s->getInt("kept") == 7);
    CHILD_CHECK(!s->setInt("kept", 8));
    CHILD_CHECK(!s->setInt("other", 1));
    CHILD_CHECK(s->getInt("kept") == 7);  // the store reads what is stored
    CHILD_CHECK(!s->hasKey("other"));
    s->begin();
    s->setInt("grouped", 1);
    CHILD_CHECK(!s->commit());
    CHILD_CHECK(prefsLogLines(engine) == 1);  // one line for the whole run of failures
    CHILD_CHECK(lastLine(engine).find(file.string()) != std::string::npos);
    return 0;
  }));
  Runtime engine;
  auto s = openSqlitePrefs(file);
  EXPECT_EQ(s->getInt("kept"), 7);
  EXPECT_EQ(s->all().size(), 1u);
}

// A data folder that cannot be written (a read-only mount, a changed owner):
// the saved toys still show, writes are refused, the player is told, and
// once the folder can be written again everything is there as it was.
TEST(StoreFailure, AReadOnlyFolderShowsWhatIsStoredAndKeepsIt) {
  TempDir dir(fs::temp_directory_path());
  fs::create_directory(dir / "data");
  ::chmod(dir.path().c_str(), 0755);
  ::chmod((dir / "data").c_str(), 0777);
  fs::path file = prefsFile(dir / "data");
  {
    Runtime engine;
    auto s = openSqlitePrefs(file);
    s->setInt("kept", 7);
    s->setString("toy", "a saved toy");
  }
  ASSERT_FALSE(fs::exists(file.string() + "-wal"));
  ::chmod(file.c_str(), 0666);
  ::chmod((dir / "data").c_str(), 0555);
  const std::string before = prefs_test::readFile(file);
  expectChildPassed(inChild([&] {
    if (!becomeOrdinaryUser()) return kSkip;
    Runtime engine;
    auto s = openSqlitePrefs(file);
    CHILD_CHECK(s->getInt("kept") == 7);
    CHILD_CHECK(s->getString("toy") == "a saved toy");
    CHILD_CHECK(s->all().size() == 2);
    CHILD_CHECK(s->notice().find("read-only") != std::string::npos);
    CHILD_CHECK(prefsLogLines(engine) == 1);
    CHILD_CHECK(lastLine(engine).find(file.string()) != std::string::npos);
    CHILD_CHECK(!s->setInt("kept", 8));
    CHILD_CHECK(s->getInt("kept") == 7);
    CHILD_CHECK(prefsLogLines(engine) == 2);  // the refused write, once
    return 0;
  }));
  ::chmod((dir / "data").c_str(), 0777);
  EXPECT_TRUE(prefs_test::readFile(file) == before);
  Runtime engine;
  auto s = openSqlitePrefs(file);
  EXPECT_TRUE(s->notice().empty()) << s->notice();
  EXPECT_EQ(s->getInt("kept"), 7);
  EXPECT_EQ(s->getString("toy"), "a saved toy");
  EXPECT_TRUE(s->setInt("kept", 8));
}

TEST(StoreFailure, AFullDiskLosesNoWriteSilently) {
  TempDir dir;
  fs::path file = prefsFile(dir.path());
  int rc = inChild([&] {
    Runtime engine;
    auto s = openSqlitePrefs(file);
    CHILD_CHECK(s->setInt("before", 1));
    // Every write to the disk now fails, as on a full disk.
    Disk disk;
    CHILD_CHECK(disk.fill());

    CHILD_CHECK(!s->setInt("lost\n", 2));
    CHILD_CHECK(!s->setString("lost too", "x"));
    CHILD_CHECK(s->getInt("lost\n") == 0);
    CHILD_CHECK(s->getInt("before") == 1);
    s->begin();
    for (int i = 0; i < 50; ++i) s->setInt("group" + std::to_string(i), i);
    CHILD_CHECK(!s->commit());
    CHILD_CHECK(!s->hasKey("group0"));
    CHILD_CHECK(prefsLogLines(engine) == 1);
    CHILD_CHECK(lastLine(engine).find("\"lost\\x0a\"") != std::string::npos);  // a key never breaks the line
    CHILD_CHECK(lastLine(engine).find('\n') == std::string::npos);
    CHILD_CHECK(lastLine(engine).find(file.string()) != std::string::npos);

    // Room again: the store goes on, and says so.
    CHILD_CHECK(disk.makeRoom());
    CHILD_CHECK(s->setInt("after", 3));
    CHILD_CHECK(prefsLogLines(engine) == 2);
    s->begin();
    s->setInt("group_after", 4);
    CHILD_CHECK(s->commit());
    return 0;
  });
  EXPECT_EQ(rc, 0);
  Runtime engine;
  auto s = openSqlitePrefs(file);
  auto all = s->all();
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(s->getInt("before"), 1);
  EXPECT_EQ(s->getInt("after"), 3);
  EXPECT_EQ(s->getInt("group_after"), 4);
  EXPECT_EQ(prefsLogLines(engine), 0u);
}

// Another game runs on the folder: its file is only read, whatever state it
// is in. A damaged one is that game's to mend, never moved aside from under it.
TEST(StoreFailure, AFileHeldByAnotherGameIsOnlyRead) {
  TempDir dir;
  fs::path file = prefsFile(dir.path());
  {
    Runtime engine;
    auto s = openSqlitePrefs(file);
    s->setInt("kept", 7);
  }
  const std::string stored = prefs_test::readFile(file);
  struct Case {
    const char* name;
    std::string bytes;
    int32_t kept;
  } cases[] = {{"a sound store", stored, 7}, {"a damaged one", "not a store at all", 0}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    prefs_test::writeFile(file, c.bytes);
    Runtime engine;
    auto s = openSqlitePrefs(file, /*heldElsewhere=*/true);
    EXPECT_EQ(s->getInt("kept"), c.kept);
    EXPECT_FALSE(s->setInt("kept", 8));
    EXPECT_NE(s->notice().find("already open"), std::string::npos) << s->notice();
    s.reset();
    EXPECT_TRUE(prefs_test::readFile(file) == c.bytes);
    EXPECT_TRUE(prefs_test::filesWith(dir.path(), "damaged").empty());
  }
}

// A write that fails in the middle of a group (here the one that would spill
// the group to the disk) fails the rest of it: the writes after it, even once
// the disk has room again, are not stored on their own, so no half of a toy
// is ever saved.
TEST(StoreFailure, AFailedWriteInAGroupKeepsTheWritesAfterItOut) {
  TempDir dir;
  fs::path file = prefsFile(dir.path());
  int rc = inChild([&] {
    Runtime engine;
    auto s = openSqlitePrefs(file);
    CHILD_CHECK(s->setInt("before", 1));
    Disk disk;
    s->begin();
    CHILD_CHECK(s->setInt("first half", 2));
    CHILD_CHECK(disk.fill());
    // More than the page cache holds: it has to go to the disk, which is full.
    CHILD_CHECK(!s->setString("picture", std::string(8 << 20, 'p')));
    CHILD_CHECK(disk.makeRoom());
    CHILD_CHECK(!s->setInt("second half", 3));
    CHILD_CHECK(!s->commit());
    CHILD_CHECK(!s->hasKey("second half"));
    return 0;
  });
  EXPECT_EQ(rc, 0);
  Runtime engine;
  auto s = openSqlitePrefs(file);
  EXPECT_EQ(s->all().size(), 1u);
  EXPECT_EQ(s->getInt("before"), 1);
  EXPECT_FALSE(s->hasKey("second half"));
  EXPECT_FALSE(s->hasKey("first half"));
}
