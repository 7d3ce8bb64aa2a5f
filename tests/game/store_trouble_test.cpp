// The store's bad days as the player meets them in the real Game scene: a
// pipe where the file should be, a file from a newer game (that refuses a
// save and a delete), a disk that refuses the save. Each is said on the screen in one line, nothing stored
// is lost, and the game goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "support/RealGame.h"
#include "support/SavedToys.h"
#include "support/TempDir.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const std::string kDesigner = "Canvas/CreatePopUI/";
constexpr int kToys = 5;

struct StoreTrouble : ::testing::Test {
  testing_support::TempDir dir;
  const fs::path file = prefsFile(dir.path());
  std::optional<testing_support::RealGame> game;

  testing_support::RealGame& start() {
    game.emplace([&](Engine& e) { e.setPrefs(openSqlitePrefs(file)); });
    return *game;
  }
  // The one line on the screen, or "" when none shows.
  std::string toast() {
    Object* t = game->engine.find("Canvas/Toast");
    return t ? t->child(0)->get<Text>()->text : "";
  }
  // From the menu to the name step of a new toy, named `name`.
  void toNameStep(const std::string& name) {
    auto& g = *game;
    auto step = [&](const std::string& path) {
      g.tap(path);
      g.frames(50);
    };
    auto guide = [&](const char* which) {
      const std::string ok = std::string("Canvas/CreatePopUIOverlay/GuideUI/") + which + "/Ok";
      if (Object* o = g.engine.find(ok); o && o->activeInHierarchy()) g.tap(ok);
    };
    g.tap("Canvas/Menu/Create");
    g.tap(kDesigner + "Shapes/List/Grid/Hexagon/Button");
    step(kDesigner + "Shapes/Next");
    step(kDesigner + "Paint/Body/Next");
    guide("RingGuide");
    step(kDesigner + "Paint/FrontRings/Next");
    step(kDesigner + "Paint/BackRings/Next");
    guide("PopGuide");
    step(kDesigner + "Paint/FrontPops/Next");
    step(kDesigner + "Paint/BackPops/Next");
    step(kDesigner + "Backgrounds/Next");
    step(kDesigner + "Sounds/Next");
    ASSERT_TRUE(g.at(kDesigner + "Name").activeInHierarchy());
    g.tap(kDesigner + "Name/NameField");
    g.engine.typeText(name);
    g.frames(2);
  }
  size_t galleryEntries() {
    game->tap("Canvas/Menu/MyToys");
    game->frames(2);
    size_t n = game->at("Canvas/Menu/Gallery/Scroll/Content").children().size();
    game->tap("Canvas/Menu/Gallery/Close");
    game->frames(2);
    return n;
  }
};

// Opening a pipe for reading waits for a writer: if the game's start opens
// it, this writer comes along, lets it go on, and counts how often it had to.
struct PipeWriter {
  fs::path pipe;
  std::atomic<bool> started{true};
  std::atomic<int> rescues{0};
  std::thread thread;
  explicit PipeWriter(fs::path p) : pipe(std::move(p)) {
    thread = std::thread([this] {
      for (int waited = 0; started; ++waited) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (waited < 20) continue;
        int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
          ++rescues;
          ::close(fd);
        }
      }
    });
  }
  ~PipeWriter() {
    started = false;
    thread.join();
  }
};

}  // namespace

TEST_F(StoreTrouble, APipeWhereTheStoreShouldBeIsMovedAsideAndTheGameStartsAfresh) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser's file system has no pipes";
#endif
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  {
    PipeWriter writer(file);
    start();
    EXPECT_EQ(writer.rescues, 0) << "the game's start waited on the pipe";
  }
  auto& g = *game;
  g.toMenu();
  g.frames(2);
  EXPECT_NE(toast().find("damaged"), std::string::npos) << toast();

  // The pipe is kept aside under its own name; a fresh file takes its place and saves.
  int pipes = 0;
  for (auto& entry : fs::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0 && fs::is_fifo(entry.status()))
      ++pipes;
  EXPECT_EQ(pipes, 1);
  EXPECT_TRUE(fs::is_regular_file(file));
  toNameStep("Fresh");
  g.tap(kDesigner + "Name/Next");
  EXPECT_TRUE(g.at(kDesigner + "Completed").activeInHierarchy());
  EXPECT_EQ(game::DataBase::GetPopName(0), "Fresh");
}

namespace {

// Two ways a newer game may have left the file: a format version this
// SQLite may read but not write, and a table with a column it cannot fill.
void newerFormatVersion(const fs::path& file) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(bytes.size(), 100u);
  bytes[18] = 3;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

void newerTable(const fs::path& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "BEGIN;"
                         "CREATE TABLE grown (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL,"
                         " changed INTEGER NOT NULL) WITHOUT ROWID;"
                         "INSERT INTO grown SELECT key, type, value, 1 FROM prefs;"
                         "DROP TABLE prefs; ALTER TABLE grown RENAME TO prefs; COMMIT",
                         nullptr, nullptr, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

}  // namespace

TEST_F(StoreTrouble, AStoreFromANewerGameShowsEveryToySaysSoOnceAndRefusesTheSaveInOneLine) {
  struct Case {
    const char* name;
    void (*make)(const fs::path&);
  } cases[] = {{"format version 3", newerFormatVersion}, {"a column of its own", newerTable}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (auto& entry : fs::directory_iterator(dir.path())) fs::remove(entry.path());
    ASSERT_TRUE(testing_support::saveToys(file, kToys));
    c.make(file);

    auto& g = start();
    g.toMenu();
    g.frames(2);
    EXPECT_NE(toast().find("newer version"), std::string::npos) << toast();
    EXPECT_EQ(galleryEntries(), size_t(kToys));
    g.frames(6 * 60);
    EXPECT_EQ(toast(), "") << "said once";

    // A delete the store refuses keeps the toy in the gallery, and says so.
    g.tap("Canvas/Menu/MyToys");
    g.frames(2);
    const std::string content = "Canvas/Menu/Gallery/Scroll/Content";
    const std::string entry = content + "/" + g.at(content).children().at(0)->name;
    g.tap(entry + "/Bin");
    g.tap(entry + "/Ask/Delete");
    g.frames(2);
    EXPECT_EQ(toast(), "This toy could not be deleted.");
    EXPECT_FALSE(g.at(entry + "/Ask").activeSelf()) << "the toy shows again";
    EXPECT_EQ(g.at(content).children().size(), size_t(kToys));
    EXPECT_NE(game::DataBase::GetPopModel(0), game::DataBase::DeletedModel);
    g.tap("Canvas/Menu/Gallery/Close");
    g.frames(6 * 60);

    toNameStep("Later");
    g.tap(kDesigner + "Name/Next");
    g.frames(2);
    EXPECT_EQ(toast(), "Your toy could not be saved. Tap Save to try again.");
    EXPECT_TRUE(g.at(kDesigner + "Name").activeInHierarchy());
    EXPECT_EQ(game::DataBase::GetCurrentPopNumber(), kToys);
    game.reset();
  }
}

// The disk refuses every write while Save is tapped (no file may grow, as
// on a full disk): the player is told, the toy stays as it was designed,
// and Save works once there is room again, storing the toy once.
TEST_F(StoreTrouble, ASaveTheDiskRefusesIsSaidKeepsTheToyAndCanBeTriedAgain) {
#ifdef __EMSCRIPTEN__
  GTEST_SKIP() << "the browser's file system knows no file size limit";
#endif
  auto& g = start();
  g.toMenu();
  toNameStep("Dino");

  std::signal(SIGXFSZ, SIG_IGN);
  rlimit room{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &room), 0);
  rlimit full = room;
  full.rlim_cur = 0;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
  g.tap(kDesigner + "Name/Next");
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &room), 0);

  g.frames(2);
  EXPECT_EQ(toast(), "Your toy could not be saved. Tap Save to try again.");
  EXPECT_EQ(toast().find('\n'), std::string::npos);
  EXPECT_TRUE(g.at(kDesigner + "Name").activeInHierarchy());
  EXPECT_EQ(g.at(kDesigner + "Name/NameField").get<InputField>()->text(), "Dino");
  EXPECT_EQ(game::DataBase::GetCurrentPopNumber(), 0);

  g.tap(kDesigner + "Name/Next");
  g.frames(2);
  EXPECT_TRUE(g.at(kDesigner + "Completed").activeInHierarchy());
  EXPECT_EQ(game::DataBase::GetCurrentPopNumber(), 1);
  EXPECT_EQ(game::DataBase::GetPopName(0), "Dino");
}
