// The designer's draw list in the real Game scene: the toy under creation
// draws beneath the guide and the questions, which would otherwise show
// through it, and each shape card's toy lies between its card and its name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/UI.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/PopCreationHandler.h"
#include "support/RealGame.h"

using namespace engine;
using namespace game;

namespace {

bool under(const Object* o, const Object& ancestor) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

struct DesignerDraw : ::testing::Test, testing_support::RealGame {
  DrawList list;

  // Positions in drawing order of the meshes and quads under `o`.
  std::vector<size_t> drawnUnder(const Object& o, bool meshes) {
    buildDrawList(engine, list);
    std::vector<size_t> at;
    size_t k = 0;
    for (const DrawRun& run : list.runs)
      for (uint32_t i = run.first; i < run.first + run.count; ++i, ++k) {
        bool mesh = run.kind == DrawRun::Meshes;
        const Object* obj = mesh ? list.meshes[i].object : list.quads[i].object;
        if (mesh == meshes && under(obj, o)) at.push_back(k);
      }
    return at;
  }
  Object& toy() { return at("Handlers/PopCreationHandler").get<PopCreationHandler>()->all_creating_pops->object(); }
};

TEST_F(DesignerDraw, TheQuestionsAndTheGuideDrawOverTheToy) {
  toMenu();
  tap("Canvas/Menu/Create");
  tap("Canvas/CreatePopUI/TopBar/HomeButton");
  auto toyMeshes = drawnUnder(toy(), true);
  ASSERT_FALSE(toyMeshes.empty());
  auto leave = drawnUnder(at("Canvas/CreatePopUIOverlay/ForceGoHomePanel"), false);
  ASSERT_FALSE(leave.empty());
  EXPECT_GT(leave.front(), toyMeshes.back()) << "the leave question's dim and card go over the toy";
  tap("Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/Stay");

  tap("Canvas/CreatePopUI/Shapes/Next");
  tap("Canvas/CreatePopUI/Paint/Body/Back");
  toyMeshes = drawnUnder(toy(), true);
  auto startOver = drawnUnder(at("Canvas/CreatePopUIOverlay/ForceBackPanel"), false);
  ASSERT_FALSE(startOver.empty());
  EXPECT_GT(startOver.front(), toyMeshes.back());
  tap("Canvas/CreatePopUIOverlay/ForceBackPanel/Card/Stay");

  tap("Canvas/CreatePopUI/Paint/Body/Next");
  toyMeshes = drawnUnder(toy(), true);
  auto guide = drawnUnder(at("Canvas/CreatePopUIOverlay/GuideUI"), false);
  ASSERT_FALSE(guide.empty());
  EXPECT_GT(guide.front(), toyMeshes.back());
}

// Leaving the designer takes its overlay with it, whatever was left shown.
TEST_F(DesignerDraw, NothingOfTheOverlayOutlivesTheDesigner) {
  toMenu();
  tap("Canvas/Menu/Create");
  tap("Canvas/CreatePopUI/Shapes/Next");
  tap("Canvas/CreatePopUI/Paint/Body/Next");
  ASSERT_TRUE(at("Canvas/CreatePopUIOverlay/GuideUI").activeInHierarchy());
  tap("Canvas/CreatePopUIOverlay/GuideUI/RingGuide/Ok");  // the overlay itself stays up
  tap("Canvas/CreatePopUI/TopBar/HomeButton");
  tap("Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/GoHome");
  ASSERT_TRUE(at("Canvas/Menu").activeInHierarchy());
  frames(1);
  EXPECT_TRUE(drawnUnder(at("Canvas/CreatePopUIOverlay"), false).empty());
  EXPECT_FALSE(at("Canvas/CreatePopUIOverlay/GuideUI").activeSelf());
}

TEST_F(DesignerDraw, EachShapeCardShowsItsToyBetweenCardAndName) {
  toMenu();
  tap("Canvas/Menu/Create");
  for (const auto& shape : content::toyShapes()) {
    SCOPED_TRACE(shape.name);
    const std::string card = "Canvas/CreatePopUI/Shapes/List/Grid/" + content::cardName(shape) + "/Button";
    ASSERT_TRUE(scrollIntoView(card));
    auto meshes = drawnUnder(at(card + "/Preview"), true);
    ASSERT_FALSE(meshes.empty());
    auto quads = drawnUnder(at(card), false);  // the card first, its name last
    ASSERT_GE(quads.size(), 2u);
    EXPECT_LT(quads.front(), meshes.front());
    EXPECT_GT(quads.back(), meshes.back());
    EXPECT_EQ(at(card + "/Label").get<Text>()->text, shape.name);
  }
}

}  // namespace
