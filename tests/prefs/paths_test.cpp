// The data and configuration folders: XDG first, then the home folder, and
// a flag over both.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "engine/store/Paths.h"
#include "prefs/ChildProcess.h"
#include "prefs/PrefsTestUtil.h"

using namespace engine;
using prefs_test::TempDir;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test and puts it back afterwards.
class EnvVar {
 public:
  // The old value is copied into a string before the variable is changed, because setenv may
  // invalidate the pointer getenv returned. A null value removes the variable, which differs from
  // "", which leaves it set but empty; the XDG tests rely on both.
  EnvVar(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Objects on the same variable must unwind in reverse order, as locals do. In
  // DataFolderFollowsXdg, `relative` puts back "", `empty` then removes the variable, and `unset`
  // restores what was there before the test.
  ~EnvVar() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  // A copy would restore the variable a second time, perhaps over a later change.
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  // No value means the variable was not set, so the destructor removes it instead of setting it to
  // "".
  std::optional<std::string> old_;
};

}  // namespace

TEST(Paths, DataFolderFollowsXdg) {
  // HOME is fixed so that the fallback paths below do not depend on who runs the test.
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(dataDir(), fs::path("/srv/data/popit"));
    // An explicit folder wins even while XDG is set, and is taken as it is, with no popit
    // appended.
    EXPECT_EQ(dataDir("/given"), fs::path("/given"));
  }
  EnvVar unset("XDG_DATA_HOME", nullptr);
  EXPECT_EQ(dataDir(), fs::path("/home/player/.local/share/popit"));
  EnvVar empty("XDG_DATA_HOME", "");
  EXPECT_EQ(dataDir(), fs::path("/home/player/.local/share/popit"));
  EnvVar relative("XDG_DATA_HOME", "relative/dir");  // XDG: relative paths are ignored
  EXPECT_EQ(dataDir(), fs::path("/home/player/.local/share/popit"));
  EXPECT_EQ(prefsFile(dataDir()), fs::path("/home/player/.local/share/popit/prefs.sqlite3"));
}

TEST(Paths, ConfigFolderFollowsXdg) {
  EnvVar home("HOME", "/home/player");
  {
    EnvVar xdg("XDG_CONFIG_HOME", "/etc/xdg-user");
    EXPECT_EQ(configDir(), fs::path("/etc/xdg-user/popit"));
  }
  EnvVar unset("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(configDir(), fs::path("/home/player/.config/popit"));
  EXPECT_EQ(configDir("conf"), fs::path("conf"));
}

TEST(Paths, EnsureDirCreatesPrivateFolders) {
  TempDir dir;
  fs::path deep = dir / "a/b/popit";
  auto made = ensureDir(deep);
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE(fs::is_directory(deep));
  // The mask leaves the nine permission bits, which must be 0700. The parent `a`, made on the way,
  // must be as private as the last folder.
  EXPECT_EQ(fs::status(deep).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(dir / "a").permissions() & fs::perms::all, fs::perms::owner_all);
  made = ensureDir(deep);  // already there
  ASSERT_TRUE(made) << made.error();
  // With the trailing slash the last component of the path is empty, and the folder must still be
  // made.
  made = ensureDir(dir / "c/");
  ASSERT_TRUE(made) << made.error();
  EXPECT_TRUE(fs::is_directory(dir / "c"));
}

TEST(Paths, EnsureDirNamesTheFolderItCannotCreate) {
  TempDir dir;
  prefs_test::writeFile(dir / "file", "x");
  auto made = ensureDir(dir / "file");
  std::string error = made.error();
  EXPECT_FALSE(made);
  EXPECT_NE(error.find((dir / "file").string()), std::string::npos) << error;
  EXPECT_NE(error.find("it is a file"), std::string::npos) << error;

  // Here the obstacle is an ancestor two levels up, so the message must name both the folder asked
  // for and the file in its way.
  made = ensureDir(dir / "file/popit/data");
  error = made.error();
  EXPECT_FALSE(made);
  EXPECT_NE(error.find((dir / "file/popit/data").string()), std::string::npos) << error;
  EXPECT_NE(error.find((dir / "file").string() + " is a file"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
}

TEST(Paths, EnsureDirReportsAFolderItMayNotWrite) {
  TempDir dir(fs::temp_directory_path());
  ::chmod(dir.path().c_str(), 0755);
  fs::create_directory(dir / "locked");
  ::chmod((dir / "locked").c_str(), 0555);
  int rc = prefs_test::inChild([&] {
    // Root ignores permission bits, so the child becomes an ordinary user, group first, as after
    // setuid it could no longer change its group. This cannot be undone, hence the child process;
    // 77 tells the parent to skip.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 77;
    auto inner = ensureDir(dir / "locked/popit");
    if (inner) return 1;
    if (inner.error().find((dir / "locked/popit").string()) == std::string::npos) return 2;
    if (inner.error().find("Permission denied") == std::string::npos) return 3;
    // A folder that exists but cannot be written to is an error too, not just one that cannot be
    // created.
    auto locked = ensureDir(dir / "locked");
    if (locked) return 4;
    if (locked.error().find("cannot write to the folder") == std::string::npos) return 5;
    return 0;
  });
  if (rc == 77) GTEST_SKIP() << "cannot drop root's privileges here";
  EXPECT_EQ(rc, 0);
}

// One game at a time holds a data folder; the system lets go with the hold.
TEST(Paths, AFolderIsHeldByOneHolderAtATime) {
  TempDir dir;
  {
    FolderHold first = FolderHold::take(dir.path());
    EXPECT_EQ(first.state(), FolderHold::State::Held);
    // A second take is refused even within the same process, and the end of this refused temporary
    // must not free the first hold.
    EXPECT_EQ(FolderHold::take(dir.path()).state(), FolderHold::State::TakenElsewhere);
    FolderHold moved = std::move(first);
    EXPECT_EQ(FolderHold::take(dir.path()).state(), FolderHold::State::TakenElsewhere) << "a moved hold still holds";
  }
  EXPECT_EQ(FolderHold::take(dir.path()).state(), FolderHold::State::Held);
  EXPECT_EQ(FolderHold::take(dir / "missing").state(), FolderHold::State::Unavailable);
}
