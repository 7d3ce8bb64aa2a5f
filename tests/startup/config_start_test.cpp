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

// Points the default settings file and the data folder into a fresh folder
// for one test, so a start never touches the player's own files.
class XdgVar {
 public:
  XdgVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      had_ = true;
      saved_ = old;
    }
    setenv(name, value.c_str(), 1);
  }
  ~XdgVar() {
    if (had_)
      setenv(name_, saved_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

struct ConfigHome {
  TempDir dir;
  XdgVar config{"XDG_CONFIG_HOME", dir.path().string()};
  XdgVar data{"XDG_DATA_HOME", (dir.path() / "data").string()};
};

int start(const std::string& config, std::string& err) {
  app::Options o;
  o.headless = true;
  o.frames = 2;
  o.config = config;
  std::ostringstream out, errs;
  int code = app::runGame(o, out, errs, app::linkedWindowBackEnd());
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
