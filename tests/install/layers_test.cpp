// The module check on a small tree of its own: each include a floor or a
// module may not make stops it, named on its own line, however the header
// is spelled; the includes the rules allow pass.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "backends/desktop/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct Checked {
  int code = -1;
  std::string output;
};

// Runs cmake/CheckLayers.cmake over a tree holding `files` (path, include line).
Checked check(const std::vector<std::pair<std::string, std::string>>& files) {
  testing_support::TempDir dir;
  for (auto& [path, include] : files) {
    fs::create_directories((dir.path() / path).parent_path());
    std::ofstream(dir.path() / path) << include << "\n";
  }
  backends::desktop::Process p;
  Checked c;
  if (!p.start({POPIT_CMAKE, "-DSOURCE_DIR=" + dir.path().string(), "-DSTAMP=" + (dir.path() / "ok").string(), "-P",
                std::string(POPIT_SOURCE_DIR) + "/cmake/CheckLayers.cmake"},
               {.captureOutput = true, .joinErrors = true}))
    return c;
  auto code = p.wait(std::chrono::seconds(60));
  c.code = code ? *code : p.stop();
  // CMake wraps its message: read it as one line.
  for (char ch : p.output()) {
    bool space = ch == ' ' || ch == '\n';
    if (!space || (!c.output.empty() && c.output.back() != ' ')) c.output += space ? ' ' : ch;
  }
  return c;
}

TEST(ModuleCheck, StopsEachIncludeAcrossAFloorOrAModule) {
  struct Case {
    const char* file;
    const char* include;
    const char* named;  // in the report; nullptr: allowed
  };
  const std::vector<Case> cases = {
      {"src/engine/core/A.cpp", "#include \"engine/scene/UI.h\"", "engine_core may not include \"engine/scene/UI.h\""},
      {"src/engine/core/B.h", "#include \"engine/runtime/Runtime.h\"", "engine_core may not include"},
      {"src/engine/media/C.cpp", "#include \"engine/scene/Render.h\"", "engine_media may not include"},
      {"src/engine/scene/D.cpp", "#include \"engine/store/Prefs.h\"", "engine_scene may not include"},
      {"src/game/toy/E.cpp", "#include <content/GameScene.h>", "game may not include \"content/GameScene.h\""},
      {"src/game/toy/F.cpp", "#include <sqlite3.h>", "game may not include <sqlite3.h>"},
      {"src/engine/scene/G.cpp", "#include \"engine/core/Engine.h\"", nullptr},
      {"src/engine/device/H.cpp", "#include \"engine/scene/UI.h\"", nullptr},
      {"src/engine/runtime/I.cpp", "#include \"engine/net/Web.h\"", nullptr},
      {"src/content/J.cpp", "#include <game/toy/PopCheck.h>", nullptr},
  };
  std::vector<std::pair<std::string, std::string>> files;
  for (auto& c : cases) files.push_back({c.file, c.include});
  Checked all = check(files);
  EXPECT_NE(all.code, 0);
  for (auto& c : cases) {
    bool reported = all.output.find(std::string(c.file) + ":") != std::string::npos;
    if (c.named) {
      EXPECT_TRUE(reported) << c.file << "\n" << all.output;
      EXPECT_NE(all.output.find(c.named), std::string::npos) << c.named << "\n" << all.output;
    } else {
      EXPECT_FALSE(reported) << c.file << "\n" << all.output;
    }
  }

  std::vector<std::pair<std::string, std::string>> allowed;
  for (auto& c : cases)
    if (!c.named) allowed.push_back({c.file, c.include});
  Checked clean = check(allowed);
  EXPECT_EQ(clean.code, 0) << clean.output;
}

}  // namespace
