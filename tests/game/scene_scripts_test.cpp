// The shipped scene scripts stay in step with the scenes: each runs to its
// end headless (its screenshots left out) and leaves the game where it says,
// the designer's with its toy painted as its pictures show it.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "app/ScriptRunner.h"
#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Render.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/BubbleAndPressedBackGetter.h"
#include "game/toy/BubbleAndPressedFrontGetter.h"
#include "game/toy/RingBackGetter.h"
#include "game/toy/RingFrontGetter.h"

using namespace engine;
using namespace game;

namespace {

struct ScriptCase {
  const char* file;
  const char* shownAtEnd;                // an object the script ends on
  void (*thenCheck)(Engine&) = nullptr;  // what else the script's pictures rely on
};

void PrintTo(const ScriptCase& c, std::ostream* out) { *out << c.file; }

std::set<const Material*> materialsOf(const std::vector<Ref<MeshRenderer>>& parts) {
  std::set<const Material*> out;
  for (auto& r : parts)
    if (r) out.insert(r->material.get());
  return out;
}

// The designed toy, played at the end, is painted on both sides as the
// script paints it: the back's rings and its three rows of bubbles too.
void paintedOnBothSides(Engine& e) {
  Object* toy = e.find("Canvas/Gameplay/ModelsArea/Hexagon");
  ASSERT_NE(toy, nullptr);
  auto m = [&](int i) { return e.resources().material("Materials/" + std::to_string(i)).get(); };
  EXPECT_EQ(materialsOf(toy->get<RingFrontGetter>()->RingFronts), (std::set<const Material*>{m(3), m(9)}));
  EXPECT_EQ(materialsOf(toy->get<RingBackGetter>()->RingBacks), (std::set<const Material*>{m(17)}));
  EXPECT_EQ(materialsOf(toy->get<BubbleAndPressedFrontGetter>()->BubbleFront),
            (std::set<const Material*>{m(5), m(12), m(18)}));
  EXPECT_EQ(materialsOf(toy->get<BubbleAndPressedBackGetter>()->BubbleBack),
            (std::set<const Material*>{m(8), m(2), m(11)}));
}

// The settings script's toy shows the colour-safe look, faded to its back.
void safeToyOnItsBack(Engine& e) {
  Object* toy = e.find("Canvas/Gameplay/ModelsArea/Square");
  ASSERT_NE(toy, nullptr);
  EXPECT_EQ(toy->get<BodyGetter>()->Body->material->color, content::safeColoured(content::toyShapes()[0]).trayColor);
  EXPECT_TRUE(toy->get<AllPopChecker>()->isAtBackSide);
  EXPECT_FALSE(e.find("Canvas/Gameplay/ToyVeil")->get<Image>()->enabled());
}

class SceneScripts : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(SceneScripts, RunsToItsEnd) {
  const ScriptCase& c = GetParam();
  std::ifstream in(std::string(POPIT_SOURCE_DIR) + "/scripts/scenes/" + c.file);
  ASSERT_TRUE(in) << c.file;
  std::ostringstream script;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("screenshot", 0) != 0) script << line << "\n";

  Runtime engine;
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
  if (c.thenCheck) c.thenCheck(engine);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, SceneScripts,
    ::testing::Values(ScriptCase{"play_toy.txt", "Canvas/Menu"},
                      ScriptCase{"adventure.txt", "Canvas/Gameplay/GameOverPanel"},
                      ScriptCase{"design_toy.txt", "Canvas/Gameplay/ModelsArea/Hexagon", paintedOnBothSides},
                      ScriptCase{"start.txt", "Canvas/Menu"}, ScriptCase{"rate.txt", "Canvas/Menu"},
                      ScriptCase{"toys.txt", "Canvas/Gameplay/ModelsArea/Rocket"},
                      ScriptCase{"last_bubble.txt", "LastBubble/Screen"},
                      ScriptCase{"settings.txt", "Canvas/Gameplay/ModelsArea/Square", safeToyOnItsBack}),
    [](const auto& info) {
      std::string n = info.param.file;
      return n.substr(0, n.find('.'));
    });

}  // namespace
