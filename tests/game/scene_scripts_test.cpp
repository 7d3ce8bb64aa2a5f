// The shipped scene scripts stay in step with the scenes: each runs to its
// end headless (its screenshots left out) and leaves the game where it says.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"

using namespace engine;

namespace {

// The file is a bare name under scripts/scenes and also gives the test its name, so two cases must
// not share the part before the first dot.
struct ScriptCase {
  const char* file;
  const char* shownAtEnd;  // an object the script ends on
};

class SceneScripts : public ::testing::TestWithParam<ScriptCase> {};

// The script is filtered into memory and then fed to a runner over an engine opened on the first
// scene. Success takes both a run without an error and the named object found and active, so a
// script that runs through but ends on another screen still fails.
TEST_P(SceneScripts, RunsToItsEnd) {
  const ScriptCase& c = GetParam();
  std::ifstream in(std::string(POPIT_SOURCE_DIR) + "/scripts/scenes/" + c.file);
  ASSERT_TRUE(in) << c.file;
  std::ostringstream script;
  // rfind with position 0 matches only at the start of the line, so a line that mentions a
  // screenshot further along is kept. getline strips the newline, hence the one written back.
  for (std::string line; std::getline(in, line);)
    if (line.rfind("screenshot", 0) != 0) script << line << "\n";

  Engine engine;
  content::registerGameScenes(engine);
  engine.openScene(content::kFirstScene);
  HeadlessDriver driver;
  std::ostringstream out;
  app::ScriptRunner runner(engine, driver, out);
  std::istringstream lines(script.str());
  ASSERT_TRUE(runner.run(lines, c.file)) << runner.error();
  Object* end = engine.find(c.shownAtEnd);
  ASSERT_NE(end, nullptr) << c.shownAtEnd;
  EXPECT_TRUE(end->activeInHierarchy()) << c.shownAtEnd;
}

INSTANTIATE_TEST_SUITE_P(Shipped, SceneScripts,
                         ::testing::Values(ScriptCase{"play_toy.txt", "Canvas/Menu"},
                                           ScriptCase{"adventure.txt", "Canvas/Gameplay/GameOverPanel"},
                                           ScriptCase{"design_toy.txt", "Canvas/Gameplay/ModelsArea/Hexagon"},
                                           ScriptCase{"start.txt", "Canvas/Menu"},
                                           ScriptCase{"rate.txt", "Canvas/Menu"},
                                           ScriptCase{"toys.txt", "Canvas/Gameplay/ModelsArea/Rocket"},
                                           ScriptCase{"last_bubble.txt", "LastBubble/Screen"}),
                         [](const auto& info) {
                           std::string n = info.param.file;
                           // A test name cannot hold a dot, so the name is cut there:
                           // "play_toy.txt" gives "play_toy".
                           return n.substr(0, n.find('.'));
                         });

}  // namespace
