// The draw list of the game's own "Game" scene, played headless: the menu's
// toy previews lie between their cards and their names, and opening a toy
// lists its bubbles while the menu's previews are gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/UI.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/MainLoading.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCheck.h"
#include "support/RealGame.h"

using namespace engine;
using namespace game;

namespace {

bool under(const Object* o, const Object& ancestor) {
  for (; o; o = o->parent())
    if (o == &ancestor) return true;
  return false;
}

// One entry per mesh or quad, in drawing order.
struct Drawn {
  bool mesh;
  const Object* object;
};
std::vector<Drawn> drawn(const DrawList& list) {
  std::vector<Drawn> out;
  for (const DrawRun& run : list.runs)
    for (uint32_t i = run.first; i < run.first + run.count; ++i)
      out.push_back(
          {run.kind == DrawRun::Meshes, run.kind == DrawRun::Meshes ? list.meshes[i].object : list.quads[i].object});
  return out;
}

struct GameDraw : ::testing::Test, testing_support::RealGame {
  DrawList list;

  size_t meshesUnder(const Object& o) const {
    size_t n = 0;
    for (const MeshDraw& m : list.meshes) n += under(m.object, o);
    return n;
  }
};

TEST_F(GameDraw, MenuPreviewsLieBetweenTheirCardAndItsName) {
  toMenu();
  buildDrawList(engine, list);
  auto items = drawn(list);
  const size_t toys = content::toyShapes().size();
  ASSERT_GE(toys, 3u);
  size_t lastName = 0;
  for (size_t i = 0; i < toys; ++i) {
    SCOPED_TRACE("card " + std::to_string(i));
    Object& card = at("Canvas/Menu/Toys/Toy" + std::to_string(i));
    Object& preview = at("Canvas/Menu/Toys/Toy" + std::to_string(i) + "/Preview");
    Object& name = at("Canvas/Menu/Toys/Toy" + std::to_string(i) + "/Label");
    size_t cardAt = items.size(), nameAt = items.size(), firstMesh = items.size(), lastMesh = 0, meshes = 0;
    for (size_t k = 0; k < items.size(); ++k) {
      const Drawn& d = items[k];
      if (!d.mesh && d.object == &card) cardAt = k;
      if (!d.mesh && under(d.object, name)) nameAt = std::min(nameAt, k);
      if (d.mesh && under(d.object, preview)) {
        firstMesh = std::min(firstMesh, k);
        lastMesh = k;
        ++meshes;
      }
    }
    ASSERT_LT(cardAt, items.size());
    ASSERT_LT(nameAt, items.size());
    ASSERT_GT(meshes, 0u);
    EXPECT_LT(cardAt, firstMesh);
    EXPECT_LT(lastMesh, nameAt);
    // Nothing of another card comes between them.
    for (size_t k = cardAt; k <= nameAt; ++k) EXPECT_TRUE(under(items[k].object, card)) << k;
    EXPECT_GT(cardAt, lastName);  // cards in hierarchy order
    lastName = nameAt;
  }
  EXPECT_EQ(meshesUnder(at("Canvas/Gameplay")), 0u);
}

TEST_F(GameDraw, OpeningAToyListsItsBubblesAndNotTheMenus) {
  toMenu();
  buildDrawList(engine, list);
  ASSERT_GT(meshesUnder(at("Canvas/Menu")), 0u);

  tap("Canvas/Menu/Toys/Toy0");
  frames(2);
  ASSERT_TRUE(at("Canvas/Gameplay").activeSelf());
  buildDrawList(engine, list);
  EXPECT_EQ(meshesUnder(at("Canvas/Menu")), 0u);
  EXPECT_FALSE(std::any_of(list.quads.begin(), list.quads.end(),
                           [&](const QuadDraw& q) { return under(q.object, at("Canvas/Menu")); }));
  AllPopChecker* toy = PopsGameHandler::Instance->current_pop_parent.get();
  ASSERT_NE(toy, nullptr);
  ASSERT_FALSE(toy->AllPops.empty());
  for (auto& pop : toy->AllPops) EXPECT_GT(meshesUnder(pop->object()), 0u) << pop->object().name;
  // The toy draws over the play screen's background, in its own layer's run.
  auto items = drawn(list);
  size_t background = items.size(), firstBubble = items.size();
  for (size_t k = 0; k < items.size(); ++k) {
    if (!items[k].mesh && under(items[k].object, at("Canvas/Gameplay"))) background = std::min(background, k);
    if (items[k].mesh && under(items[k].object, toy->object())) firstBubble = std::min(firstBubble, k);
  }
  EXPECT_LT(background, firstBubble);
  ASSERT_LT(firstBubble, items.size());

  // A pressed bubble swaps its faces in the list: no change of the hierarchy is needed.
  PopCheck& pop = *toy->AllPops[0];
  auto listed = [&](const Ref<MeshRenderer>& r) {
    return std::any_of(list.meshes.begin(), list.meshes.end(),
                       [&](const MeshDraw& m) { return m.object == &r->object(); });
  };
  ASSERT_TRUE(pop.FrontPop && pop.FrontPopPressed);
  EXPECT_TRUE(listed(pop.FrontPop));
  EXPECT_FALSE(listed(pop.FrontPopPressed));
  size_t before = list.meshes.size();
  pop.PopCheckingFront();
  ASSERT_TRUE(pop.isFrontPopped);
  buildDrawList(engine, list);
  EXPECT_FALSE(listed(pop.FrontPop));
  EXPECT_TRUE(listed(pop.FrontPopPressed));
  EXPECT_EQ(list.meshes.size(), before);
}

}  // namespace
