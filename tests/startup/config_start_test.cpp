// The start reads the settings file: a bad one stops it with one line that
// names the file, the line and the key; a missing default file means the
// defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/Game.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// Points the default settings file into a fresh folder for one test.
struct ConfigHome {
  TempDir dir;
  std::string saved;
  bool had = false;
  ConfigHome() {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
      had = true;
      saved = old;
    }
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
  }
  ~ConfigHome() {
    if (had) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
  }
};

int start(const std::string& config, std::string& err) {
  app::Options o;
  o.headless = true;
  o.frames = 2;
  o.config = config;
  std::ostringstream out, errs;
  int code = app::runGame(o, out, errs);
  err = errs.str();
  return code;
}

TEST(ConfigAtStart, BadFileStopsTheStartWithOneLine) {
  ConfigHome home;
  struct Case {
    const char* text;
    const char* where;  // after "FILE:"
  } cases[] = {
      {"[push]\nPush_App_Id = 42\n", "2: push.Push_App_Id must be a text in quotes"},
      {"[leaderboard]\n\nweb_url = true\n", "3: leaderboard.web_url must be a text in quotes"},
      {"[push\nPush_App_Id = \"x\"\n", "1: "},
      {"[push]\nPush_App_Id = \"unterminated\n", "2: push.Push_App_Id: "},
      {"[leaderboard]\nweb_url = \"x\"\n\n  web_url = \"y\"\n", "4: leaderboard.web_url: "},
  };
  for (auto& c : cases) {
    auto file = home.dir.write("bad.toml", c.text);
    std::string err;
    EXPECT_EQ(start(file.string(), err), 2) << c.text;
    EXPECT_EQ(err.rfind("popit: " + file.string() + ":" + c.where, 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

TEST(ConfigAtStart, MissingDefaultFileMeansDefaults) {
  ConfigHome home;
  std::string err;
  EXPECT_EQ(start("", err), 0);
  EXPECT_EQ(err, "");
}

}  // namespace
