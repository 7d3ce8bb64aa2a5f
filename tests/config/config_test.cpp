// The settings file: defaults, values, and the errors that stop a start.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/store/Config.h"
#include "game/shell/GameSettings.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// A path with no file behind it counts as a successful load: the result is true, its error text is
// empty, and the settings keep their default empty texts.
TEST(Config, MissingFileMeansDefaults) {
  TempDir dir;
  game::GameSettings s;
  auto loaded = engine::loadSettings(dir.path() / "none.toml", s);
  EXPECT_TRUE(loaded);
  EXPECT_TRUE(loaded.error().empty());
  EXPECT_EQ(s.leaderboard.web_url, "");
  EXPECT_EQ(s.local.country, "");
}

TEST(Config, EverySectionIsRead) {
  TempDir dir;
  // The table named something_later belongs to no setting checked here, and the load must still
  // succeed with it present.
  auto file = dir.write("popit.toml", R"(
[leaderboard]
web_url = "http://lb.example/lb/"
public_code = "0123456789abcdef01234567"
private_code = "secret-code"

[country]
ip_echo_url = "https://ip.example/"
geo_lookup_url = "https://geo.example/"
flag_base_url = "https://flags.example/png/"

[local]
country = "Côte d'Ivoire"

[something_later]
other = 3
)");
  game::GameSettings s;
  auto loaded = engine::loadSettings(file, s);
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(s.leaderboard.web_url, "http://lb.example/lb/");
  EXPECT_EQ(s.leaderboard.public_code, "0123456789abcdef01234567");
  EXPECT_EQ(s.leaderboard.private_code, "secret-code");
  EXPECT_EQ(s.country.ip_echo_url, "https://ip.example/");
  EXPECT_EQ(s.country.geo_lookup_url, "https://geo.example/");
  EXPECT_EQ(s.country.flag_base_url, "https://flags.example/png/");
  // The two escapes are the UTF-8 bytes of ô. The second ends before "te" because t is no hex
  // digit.
  EXPECT_EQ(s.local.country, "C\xc3\xb4te d'Ivoire");
}

TEST(Config, BadFilesNameFileLineAndKeyAndChangeNothing) {
  using namespace std::string_literals;
  struct Case {
    // A std::string, not a char pointer, because the last case holds zero bytes that would cut a C
    // string short.
    std::string text;
    const char* expected;  // after "FILE:"
  } cases[] = {
      {"[leaderboard]\nweb_url = 5\n", "2: leaderboard.web_url must be a text in quotes"},
      {"[country]\n\nflag_base_url = [\"a\"]\n", "3: country.flag_base_url must be a text in quotes"},
      {"local = \"x\"\n", "1: [local] must be a table"},
      {"[leaderboard\nweb_url = \"x\"\n", "1: "},
      {"[leaderboard]\nweb_url = \"x\"\nweb_url = \"y\"\n", "3: "},
      // A "[[[" line with no table name before the faulty line (found by the fuzzer).
      {"[[[\nkey = \n\"unter"s + std::string(13, '\0') + std::string(11, '\xf1') + std::string(10, '\0') + "minated\n",
       ""},
  };
  for (auto& c : cases) {
    TempDir dir;
    auto file = dir.write("popit.toml", c.text);
    game::GameSettings s;
    // Two cases hold a valid web_url = "x" before or beside their fault, so a loader that stored
    // values while still parsing would overwrite this text.
    s.leaderboard.web_url = "kept";
    auto loaded = engine::loadSettings(file, s);
    EXPECT_FALSE(loaded) << c.text;
    // rfind with position 0 can match only at the start, so this is a prefix test. An empty
    // expected text checks just the file name and its colon.
    EXPECT_EQ(loaded.error().rfind(file.string() + ":" + c.expected, 0), 0u) << loaded.error();
    EXPECT_EQ(s.leaderboard.web_url, "kept");
  }
}

TEST(Config, DefaultPathFollowsXdg) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, since setenv may invalidate the pointer from getenv. Afterwards old serves
  // only as a null check.
  std::string saved = old ? old : "";
  setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
  EXPECT_EQ(engine::defaultConfigPath(), std::filesystem::path("/tmp/xdg-test/popit/popit.toml"));
  // A relative value is ignored, and the path falls back to one under .config.
  setenv("XDG_CONFIG_HOME", "relative/not/allowed", 1);
  EXPECT_EQ(engine::defaultConfigPath().filename(), "popit.toml");
  EXPECT_EQ(engine::defaultConfigPath().parent_path().parent_path().filename(), ".config");
  // Unset and empty are different states, so each is restored in its own way for later tests in
  // this process.
  if (old)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
