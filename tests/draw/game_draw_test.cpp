// The draw list of the game's own "Game" scene, played headless: the menu's
// toy previews lie between their cards and their names, opening a toy lists
// its bubbles while the menu's previews are gone, and every toy's tray is
// open only where its bubbles and rings cover it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Outline.h"
#include "engine/scene/UI.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/MainLoading.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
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

// Each card, once scrolled into the grid's view, draws its card, then its
// toy, then its name, with nothing of another card between; cards below the
// view are left out of the list.
TEST_F(GameDraw, MenuPreviewsLieBetweenTheirCardAndItsName) {
  toMenu();
  const size_t toys = content::toyShapes().size();
  ASSERT_GE(toys, 3u);
  buildDrawList(engine, list);
  auto listedAtAll = [&](const Object& card) {
    return std::any_of(list.quads.begin(), list.quads.end(), [&](const QuadDraw& q) { return q.object == &card; });
  };
  EXPECT_FALSE(listedAtAll(at("Canvas/Menu/Toys/Grid/Toy" + std::to_string(toys - 1))));
  for (size_t i = 0; i < toys; ++i) {
    SCOPED_TRACE("card " + std::to_string(i));
    const std::string path = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(i);
    ASSERT_TRUE(scrollIntoView(path));
    buildDrawList(engine, list);
    auto items = drawn(list);
    Object& card = at(path);
    Object& preview = at(path + "/Preview");
    Object& name = at(path + "/Label");
    size_t cardAt = items.size(), nameAt = items.size(), firstMesh = items.size(), lastMesh = 0, meshes = 0;
    size_t before = 0;  // items of the cards before this one
    for (size_t k = 0; k < items.size(); ++k) {
      const Drawn& d = items[k];
      if (!d.mesh && d.object == &card) cardAt = k;
      if (!d.mesh && under(d.object, name)) nameAt = std::min(nameAt, k);
      if (d.mesh && under(d.object, preview)) {
        firstMesh = std::min(firstMesh, k);
        lastMesh = k;
        ++meshes;
      }
      for (size_t j = 0; j < i; ++j)
        if (under(d.object, at("Canvas/Menu/Toys/Grid/Toy" + std::to_string(j)))) before = std::max(before, k);
    }
    ASSERT_LT(cardAt, items.size());
    ASSERT_LT(nameAt, items.size());
    ASSERT_GT(meshes, 0u);
    EXPECT_LT(cardAt, firstMesh);
    EXPECT_LT(lastMesh, nameAt);
    // Nothing of another card comes between them.
    for (size_t k = cardAt; k <= nameAt; ++k) EXPECT_TRUE(under(items[k].object, card)) << k;
    if (before > 0) {
      EXPECT_GT(cardAt, before);  // cards in hierarchy order
    }
  }
  EXPECT_EQ(meshesUnder(at("Canvas/Gameplay")), 0u);
}

TEST_F(GameDraw, OpeningAToyListsItsBubblesAndNotTheMenus) {
  toMenu();
  buildDrawList(engine, list);
  ASSERT_GT(meshesUnder(at("Canvas/Menu")), 0u);

  tap("Canvas/Menu/Toys/Grid/Toy0");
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

// The mesh's triangles that lie in the plane z and reach into the square of
// half side `reach` about `centre`, as (x, y) corners.
std::vector<std::array<Vec2, 3>> trianglesNear(const Mesh& m, float z, Vec2 centre, float reach) {
  std::vector<std::array<Vec2, 3>> out;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    if (std::fabs(a.z - z) > 1e-3f || std::fabs(b.z - z) > 1e-3f || std::fabs(c.z - z) > 1e-3f) continue;
    Vec2 lo = glm::min(Vec2(a), glm::min(Vec2(b), Vec2(c))), hi = glm::max(Vec2(a), glm::max(Vec2(b), Vec2(c)));
    if (hi.x < centre.x - reach || lo.x > centre.x + reach || hi.y < centre.y - reach || lo.y > centre.y + reach)
      continue;
    out.push_back({Vec2(a), Vec2(b), Vec2(c)});
  }
  return out;
}

// How many of the triangles cover the point p.
int coverCount(const std::vector<std::array<Vec2, 3>>& tris, Vec2 p) {
  int n = 0;
  for (const auto& t : tris) {
    auto side = [&](Vec2 u, Vec2 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    float s0 = side(t[0], t[1]), s1 = side(t[1], t[2]), s2 = side(t[2], t[0]);
    n += (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
  }
  return n;
}

float radialExtent(const Mesh& m, bool outer) {
  float r = outer ? 0.0f : 1e9f;
  for (auto& v : m.vertices) {
    float d = glm::length(Vec2(v.position));
    r = outer ? std::max(r, d) : std::min(r, d);
  }
  return r;
}

// The tray has a hole under every bubble, for a pressed one's hollow: on
// both faces it is open across the hollow's mouth, the hole's edge lies
// under the ring (which is always shown), and beyond the rings it is whole.
TEST_F(GameDraw, EveryToysTrayIsOpenOnlyWhereItsBubblesCoverIt) {
  toMenu();
  const auto& shapes = content::toyShapes();
  for (size_t i = 0; i < shapes.size(); ++i) {
    const content::ToyShape& shape = shapes[i];
    SCOPED_TRACE(shape.name);
    const std::string card = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(i);
    ASSERT_TRUE(scrollIntoView(card));
    tap(card);
    frames(2);
    ASSERT_TRUE(at("Canvas/Gameplay").activeSelf());
    AllPopChecker* toy = PopsGameHandler::Instance->current_pop_parent.get();
    ASSERT_NE(toy, nullptr);
    ASSERT_EQ(toy->AllPops.size(), shape.bubbles.size()) << "the toy of the card tapped";
    const Mesh& tray = *toy->object().get<BodyGetter>()->Body->mesh;
    const PopCheck& first = *toy->AllPops[0];
    const Mesh& cup = *first.FrontPopPressed->mesh;
    const Mesh& ring = *first.object().find("RingFront")->get<MeshRenderer>()->mesh;
    const float mouth = cup.hollowRadius, ringOuter = radialExtent(ring, true);
    ASSERT_GT(mouth, 0.0f);
    EXPECT_NEAR(radialExtent(ring, false), mouth, 0.5f) << "the hollow opens where the ring comes down";
    const float e = tray.boundsMax.z;  // the slab's half thickness, the radius of its rounded edge
    auto onFace = [&](Vec2 p) {        // inside the flat face's outline, clear of its edge
      return engine::contains(shape.outline, p) && engine::distanceToEdge(shape.outline, p) > e + 2.0f;
    };
    int open = 0, whole = 0;
    for (float z : {e, -e})
      for (const Vec2& c : shape.bubbles) {
        const auto near = trianglesNear(tray, z, c, ringOuter + 8.0f);
        for (float rho = 2.0f; rho < ringOuter + 8.0f; rho += 3.0f)
          for (int k = 0; k < 48; ++k) {
            float a = 6.2831853f * (float(k) + 0.37f) / 48.0f;
            Vec2 p = c + rho * Vec2(std::cos(a), std::sin(a));
            int n = coverCount(near, p);
            if (rho < mouth - 0.5f) {
              ASSERT_EQ(n, 0) << "the tray shows inside a hollow's mouth at " << p.x << ", " << p.y;
              ++open;
            }
            bool underARing = std::any_of(shape.bubbles.begin(), shape.bubbles.end(),
                                          [&](Vec2 b) { return glm::length(p - b) < ringOuter; });
            if (!underARing && onFace(p)) {
              ASSERT_EQ(n, 1) << "the tray is open beyond the rings at " << p.x << ", " << p.y;
              ++whole;
            }
          }
      }
    EXPECT_GT(open, 1000);
    EXPECT_GT(whole, 100);
    tap("Canvas/Gameplay/TopBar/HomeButton");
    // The rate prompt may come up over the confirmation; let it go first.
    if (at("Canvas/RataUsPanel").activeSelf()) tap("Canvas/RataUsPanel/Card/Later");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    frames(5);
  }
}

}  // namespace
