// The build installed as a package would install it: `cmake --install` into
// a fresh DESTDIR puts every file in its place, and the installed programs
// run from there, popit starting the popit-services beside it. `cpack`
// makes a .deb that depends on the libraries the programs link.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using backends::desktop::Process;
using backends::desktop::programExists;

namespace {

struct Ran {
  int code = -1;
  std::string output;  // standard output and error
};

Ran run(const std::vector<std::string>& argv, std::chrono::seconds timeout = std::chrono::seconds(120)) {
  Process p;
  Ran r;
  if (!p.start(argv, {.captureOutput = true, .joinErrors = true})) return r;
  auto code = p.wait(timeout);
  r.code = code ? *code : p.stop();
  r.output = p.output();
  return r;
}

class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    Ran r = run({POPIT_CMAKE, "-E", "env", "DESTDIR=" + dest.path().string(), POPIT_CMAKE, "--install",
                 POPIT_BINARY_DIR, "--prefix", "/usr"});
    ASSERT_EQ(r.code, 0) << r.output;
    root = dest.path() / "usr";
  }
  testing_support::TempDir dest;
  fs::path root;
};

TEST_F(Installed, EveryFileIsInItsStandardPlace) {
  const std::string id = POPIT_APP_ID;
  std::vector<std::string> files = {POPIT_INSTALL_BINDIR "/popit", POPIT_INSTALL_BINDIR "/popit-services",
                                    "share/applications/" + id + ".desktop", "share/metainfo/" + id + ".metainfo.xml",
                                    "share/icons/hicolor/scalable/apps/" + id + ".svg"};
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
    files.push_back("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/" + id +
                    ".png");
  files.push_back(POPIT_INSTALL_LIBDIR "/popit/libpopit_window.so");
  for (auto& f : files) EXPECT_TRUE(fs::is_regular_file(root / f)) << f;
  for (const char* program : {POPIT_INSTALL_BINDIR "/popit", POPIT_INSTALL_BINDIR "/popit-services"})
    EXPECT_NE(fs::status(root / program).permissions() & fs::perms::owner_exec, fs::perms::none) << program;

  // Each PNG is as large as its folder says (its header's width and height).
  for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    std::string s = std::to_string(size);
    std::ifstream png(root / ("share/icons/hicolor/" + s + "x" + s + "/apps/" + id + ".png"), std::ios::binary);
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    auto word = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
    EXPECT_EQ(word(16), size) << s;
    EXPECT_EQ(word(20), size) << s;
  }
  if (programExists("desktop-file-validate")) {
    Ran r = run({"desktop-file-validate", (root / ("share/applications/" + id + ".desktop")).string()});
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output, "");
  }
  if (programExists("appstreamcli")) {
    Ran r = run({"appstreamcli", "validate", "--no-net", (root / ("share/metainfo/" + id + ".metainfo.xml")).string()});
    EXPECT_EQ(r.code, 0) << r.output;
  }
}

// The installed program finds its window module in the library folder and
// opens a real window with it.
TEST_F(Installed, TheInstalledGameOpensItsWindow) {
  if (!programExists("xvfb-run")) GTEST_SKIP() << "xvfb-run is missing";
  testing_support::TempDir data;
  Ran r = run({"xvfb-run", "-a", "-s", "-screen 0 540x960x24", "env", "LIBGL_ALWAYS_SOFTWARE=1",
               // As the window suite: LeakSanitizer cannot follow the GL driver and D-Bus.
               "ASAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy", (root / POPIT_INSTALL_BINDIR "/popit").string(),
               "--frames", "5", "--data-dir", data.path().string()});
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("window back end"), std::string::npos) << r.output;
}

TEST_F(Installed, TheProgramsSayTheirVersion) {
  EXPECT_EQ(run({(root / POPIT_INSTALL_BINDIR "/popit").string(), "--version"}).output, "popit " POPIT_VERSION "\n");
  EXPECT_EQ(run({(root / POPIT_INSTALL_BINDIR "/popit-services").string(), "--version"}).output,
            "popit-services " POPIT_VERSION "\n");
}

// A scripted play of the installed game to the top ten: the pops reach the
// installed popit-services, and the row's flag comes from its flag service.
TEST_F(Installed, TheInstalledGamePlaysToTheTopTenWithItsOwnServices) {
  testing_support::TempDir home;
  auto config = home.write("popit.toml", "[local]\ncountry = \"Norway\"\n");
  Process game;
  ASSERT_TRUE(game.start({(root / POPIT_INSTALL_BINDIR "/popit").string(), "--headless", "--script", "-", "--data-dir",
                          (home.path() / "data").string(), "--config", config.string()},
                         {.keepInputOpen = true, .captureOutput = true}));
  auto ask = [&](const std::string& command) {
    std::vector<std::string> lines;
    EXPECT_TRUE(game.write(command + "\n")) << command;
    while (auto l = game.readLine(std::chrono::seconds(30))) {
      if (l->empty()) break;
      lines.push_back(*l);
    }
    return lines;
  };
  auto dump = [&](const std::string& target) {
    auto lines = ask("dump " + target);
    return lines.size() == 1 ? nlohmann::json::parse(lines[0]) : nlohmann::json();
  };
  // The services answer in real time, however fast the frames go: each wait
  // below asks for up to half a minute.
  auto within30s = [](auto done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  // The steps of scripts/scenes/top_countries.txt, with a wait for the
  // country first: pops played before it is known wait for a later play.
  for (const char* step :
       {"frame 90", "click Canvas/LoadingArea/LoadingFinishButton", "frame 5", "click Canvas/WelcomePanel/Card/Close"})
    ask(step);
  bool detected = false;
  within30s([&] {
    ask("frame 6");
    for (auto& line : ask("log")) detected = detected || line == "Norway";
    return detected;
  });
  ASSERT_TRUE(detected) << "the installed services named no country";
  for (const char* step :
       {"frame 30", "click Canvas/Menu/Toys/Grid/Toy0", "frame 20", "drag 200 720 880 720 30",
        "drag 880 920 200 920 30", "drag 200 1120 880 1120 30", "drag 880 1320 200 1320 30", "frame 90",
        "click Canvas/Gameplay/TopBar/HomeButton", "frame 10", "click Canvas/Gameplay/StopRelaxing/Card/GoHome",
        "frame 60", "click Canvas/Menu/Leaderboard"})
    ask(step);
  const std::string row = "Canvas/LeaderboardPanel/Leaderboard/Row0/";
  nlohmann::json name, flag;
  within30s([&] {
    ask("frame 6");
    name = dump(row + "Name");
    flag = dump(row + "Flag");
    return name.value("text", "") == "Norway" && flag.dump().find("\"sprite\":\"Flag Norway\"") != std::string::npos;
  });
  EXPECT_EQ(name.value("text", ""), "Norway") << name.dump();
  EXPECT_NE(flag.dump().find("\"sprite\":\"Flag Norway\""), std::string::npos) << flag.dump();
  EXPECT_TRUE(fs::exists(home.path() / "data/services/leaderboard.sqlite"));
  game.closeInput();
  EXPECT_EQ(game.wait(std::chrono::seconds(30)), 0) << game.output();
}

// The .deb `cpack` makes, made once for the suite's checks.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!programExists("dpkg-deb")) return;
    out_ = new testing_support::TempDir;
    made_ = run(
        {POPIT_CPACK, "--config", std::string(POPIT_BINARY_DIR) + "/CPackConfig.cmake", "-B", out_->path().string()},
        std::chrono::seconds(300));
    for (auto& e : fs::directory_iterator(out_->path()))
      if (e.path().extension() == ".deb") deb_ = e.path();
  }
  static void TearDownTestSuite() {
    delete out_;
    out_ = nullptr;
  }
  void SetUp() override {
    if (!programExists("dpkg-deb")) GTEST_SKIP() << "dpkg-deb is missing";
    ASSERT_EQ(made_.code, 0) << made_.output;
    ASSERT_FALSE(deb_.empty()) << made_.output;
  }
  static inline testing_support::TempDir* out_ = nullptr;
  static inline Ran made_;
  static inline fs::path deb_;
};

TEST_F(Package, TheDebDependsOnTheLibrariesItLinks) {
  for (const char* tool : {"dpkg-shlibdeps", "readelf", "ldd"})
    if (!programExists(tool)) GTEST_SKIP() << tool << " is missing";
  const fs::path& deb = deb_;
  EXPECT_EQ(deb.filename().string().rfind("popit_" POPIT_VERSION, 0), 0u) << deb;

  // Each library a program names (readelf's NEEDED), found where the loader
  // finds it (ldd), belongs to a package the .deb depends on.
  std::string depends = ", " + run({"dpkg-deb", "--field", deb.string(), "Depends"}).output;
  auto dependsOn = [&](const std::string& package) {
    return depends.find(", " + package + " ") != std::string::npos ||
           depends.find(", " + package + ",") != std::string::npos ||
           depends.find(", " + package + "\n") != std::string::npos;
  };
  for (const char* program : {"popit", "popit-services", "libpopit_window.so"}) {
    std::string binary = std::string(POPIT_BINARY_DIR) + "/" + program;
    std::string dynamic = run({"readelf", "-d", binary}).output, loaded = run({"ldd", binary}).output;
    int checked = 0;
    for (size_t at = dynamic.find("Shared library: ["); at != std::string::npos;
         at = dynamic.find("Shared library: [", at + 1)) {
      size_t from = at + 17;
      std::string library = dynamic.substr(from, dynamic.find(']', from) - from);
      size_t line = loaded.find("\t" + library + " => ");
      std::string path;
      if (line != std::string::npos) {
        size_t pathAt = line + library.size() + 5;
        path = loaded.substr(pathAt, loaded.find(' ', pathAt) - pathAt);
      } else if (size_t loader = loaded.find("/" + library + " ("); loader != std::string::npos) {
        // The loader itself (named by a program bound at its start): ldd gives its path alone.
        size_t lineAt = loaded.rfind('\t', loader) + 1;
        path = loaded.substr(lineAt, loader + 1 + library.size() - lineAt);
      }
      ASSERT_FALSE(path.empty()) << program << " loads no " << library;
      // dpkg knows a file by the path its package installed it at.
      std::string owner = run({"dpkg", "-S", path}).output;
      if (owner.find(": ") == std::string::npos || owner.rfind("dpkg-query", 0) == 0)
        owner = run({"dpkg", "-S", "/usr" + path}).output;
      std::string package = owner.substr(0, owner.find_first_of(":,"));
      EXPECT_TRUE(dependsOn(package)) << program << ": " << library << " (" << package << ") in" << depends;
      ++checked;
    }
    EXPECT_GT(checked, 5) << dynamic;
  }
  // The files the programs read at run time come from packages too.
  for (const char* package :
       {"fonts-dejavu-core", "fonts-noto-core", "fonts-noto-cjk", "iso-codes", "iso-flags-png-320x240"})
    EXPECT_TRUE(dependsOn(package)) << package << " in" << depends;
  std::string contents = run({"dpkg-deb", "--contents", deb.string()}).output;
  for (std::string f : {"./usr/" POPIT_INSTALL_BINDIR "/popit", "./usr/" POPIT_INSTALL_BINDIR "/popit-services",
                        "./usr/share/applications/" POPIT_APP_ID ".desktop"})
    EXPECT_NE(contents.find(f + "\n"), std::string::npos) << f;
}

// What a Debian developer checks before an upload: lintian finds no error
// and no warning, and the programs carry the distribution's hardening.
TEST_F(Package, LintianAndHardeningCheckAcceptIt) {
  bool checked = false;
  if (programExists("lintian")) {
    checked = true;
    Ran lint = run({"lintian", "--fail-on", "error,warning", deb_.string()}, std::chrono::seconds(300));
    EXPECT_EQ(lint.code, 0) << lint.output;
    for (const char* level : {"\nE: ", "\nW: "})
      EXPECT_EQ(("\n" + lint.output).find(level), std::string::npos) << lint.output;
  } else {
    std::printf("lintian: skipped, lintian is missing (scripts/setup.sh installs it)\n");
  }
  if (!POPIT_HARDENED) {
    // Debug and sanitizer builds are not what is shipped, and are not hardened.
    std::printf("hardening-check: skipped, this build type is not hardened (Release and RelWithDebInfo are)\n");
  } else if (programExists("hardening-check")) {
    checked = true;
    testing_support::TempDir root;
    ASSERT_EQ(run({"dpkg-deb", "-x", deb_.string(), root.path().string()}).code, 0);
    for (const char* program : {"popit", "popit-services"}) {
      // Stack protector, FORTIFY_SOURCE, PIE, RELRO and BIND_NOW. Not the
      // control-flow marks: Debian 12's compiler flags do not ask for them,
      // and its C start files carry none, so no program linked there has them.
      Ran hard =
          run({"hardening-check", "--nocfprotection", (root.path() / "usr" / POPIT_INSTALL_BINDIR / program).string()});
      EXPECT_EQ(hard.code, 0) << hard.output;
    }
  } else {
    std::printf("hardening-check: skipped, hardening-check is missing (scripts/setup.sh installs devscripts)\n");
  }
  if (!checked) GTEST_SKIP() << "lintian and hardening-check are missing (scripts/setup.sh installs them)";
}

}  // namespace
