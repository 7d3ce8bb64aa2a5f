// `popit` on a data folder it may not own: one the player may read but not
// write, and one another game is running on. Either way every saved toy
// shows in the gallery, the player reads why nothing new is saved, and the
// folder is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backends/desktop/Process.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

constexpr int kToys = 3;

// Into the menu, the line on the screen, then the gallery's entries.
const char* kLookScript =
    "frame 90\n"
    "click Canvas/LoadingArea/LoadingFinishButton\n"
    "frame 5\n"
    "click Canvas/WelcomePanel/Card/Close\n"
    "frame 3\n"
    "dump Canvas/Toast\n"
    "click Canvas/Menu/MyToys\n"
    "frame 3\n"
    "dump @MyPopItButton\n";

struct DataFolder : ::testing::Test {
  testing_support::TempDir dir;
  fs::path data = dir.path() / "data";
  fs::path config = dir.write("popit.toml", "");
  fs::path script = dir.write("look.txt", kLookScript);

  void SetUp() override {
    ASSERT_TRUE(engine::ensureDir(data));
    engine::Runtime e;
    e.setPrefs(engine::openSqlitePrefs(engine::prefsFile(data)));
    for (int i = 0; i < kToys; ++i) {
      engine::PrefsTransaction save(e.prefs());
      game::DataBase::SavePopModel(i);
      game::DataBase::SavePopName("Toy " + std::to_string(i));
      game::DataBase::PopIncrement();
      ASSERT_TRUE(save.commit());
    }
  }
  std::vector<std::string> popit(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args = extra;
    for (const std::string& a :
         {std::string(POPIT_BINARY_DIR) + "/popit", std::string("--headless"), std::string("--script"), script.string(),
          std::string("--data-dir"), data.string(), std::string("--config"), config.string()})
      args.push_back(a);
    return args;
  }
  // What a run of the look script showed: the toast's text ("" for none),
  // the gallery's entries, and what the game wrote to its error output.
  struct Look {
    int exit = -1;
    std::string toast;
    int entries = 0;
    std::string errors;
  };
  static Look look(backends::desktop::Process& game) {
    Look l;
    l.exit = game.wait(std::chrono::seconds(60)).value_or(-1);
    std::istringstream out(game.output());
    for (std::string line; std::getline(out, line);) {
      if (line.rfind("popit: ", 0) == 0) l.errors += line + "\n";
      if (line.empty() || line[0] != '{') continue;
      auto j = nlohmann::json::parse(line);
      if (j["name"] == "Toast") l.toast = j.value("text", "");
      if (j["path"].get<std::string>().find("Gallery") != std::string::npos) ++l.entries;
    }
    return l;
  }
  // Every file under the folder with its bytes.
  std::map<std::string, std::string> contents() const {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(data)) {
      std::ifstream in(e.path(), std::ios::binary);
      out[e.path().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
  }
};

}  // namespace

TEST_F(DataFolder, AFolderThatCannotBeWrittenShowsEveryToyAndSaysWhyNothingIsSaved) {
  // Root may write anywhere: the game runs as an ordinary user, as a player does.
  std::vector<std::string> asPlayer;
  if (geteuid() == 0) {
    asPlayer = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    backends::desktop::Process probe;
    if (!probe.start(
            {asPlayer[0], asPlayer[1], asPlayer[2], asPlayer[3], std::string(POPIT_BINARY_DIR) + "/popit", "--version"},
            {.captureOutput = true}) ||
        probe.wait(std::chrono::seconds(30)) != 0)
      GTEST_SKIP() << "cannot run the game as an ordinary user here";
    ::chmod(dir.path().c_str(), 0755);
    for (auto& f : {config, script}) ::chmod(f.c_str(), 0644);
    ::chmod(engine::prefsFile(data).c_str(), 0644);
  }
  ::chmod(data.c_str(), 0555);
  const auto before = contents();

  backends::desktop::Process game;
  ASSERT_TRUE(game.start(popit(asPlayer), {.captureOutput = true, .joinErrors = true}));
  Look l = look(game);
  ::chmod(data.c_str(), 0700);
  EXPECT_EQ(l.exit, 0) << l.errors;
  EXPECT_NE(l.toast.find("read-only"), std::string::npos) << l.toast;
  EXPECT_EQ(l.entries, kToys);
  EXPECT_TRUE(contents() == before) << "the folder is left as it was";
}

TEST_F(DataFolder, ASecondGameOnTheSameFolderOnlyReadsItAndSaysSo) {
  backends::desktop::Process first;
  ASSERT_TRUE(first.start({std::string(POPIT_BINARY_DIR) + "/popit", "--headless", "--script", "-", "--data-dir",
                           data.string(), "--config", config.string()},
                          {.keepInputOpen = true, .captureOutput = true}));
  ASSERT_TRUE(first.write("frame\n"));
  ASSERT_TRUE(first.readLine(std::chrono::seconds(30)));  // its store is open

  backends::desktop::Process second;
  ASSERT_TRUE(second.start(popit(), {.captureOutput = true, .joinErrors = true}));
  Look l = look(second);
  EXPECT_EQ(l.exit, 0) << l.errors;
  EXPECT_NE(l.toast.find("already open"), std::string::npos) << l.toast;
  EXPECT_NE(l.errors.find("already running"), std::string::npos) << l.errors;
  EXPECT_EQ(l.entries, kToys);

  // Once the first game ends, the folder is the next game's.
  first.closeInput();
  EXPECT_EQ(first.wait(std::chrono::seconds(30)), 0);
  backends::desktop::Process third;
  ASSERT_TRUE(third.start(popit(), {.captureOutput = true, .joinErrors = true}));
  Look after = look(third);
  EXPECT_EQ(after.toast, "");
  EXPECT_EQ(after.entries, kToys);
  EXPECT_EQ(after.errors, "");
}
