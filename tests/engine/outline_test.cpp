// Outlines: flattening keeps to the curve, the inside and crossing tests,
// rounded corners, the inward offset, the packings, and a tray swept along
// an outline that is not convex.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/scene/Meshes.h"
#include "engine/scene/Outline.h"

using namespace engine;

namespace {

Polygon rect(float w, float h) { return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}; }

// An L: a square with its top right quarter cut away.
Polygon ell() { return {{0, 0}, {400, 0}, {400, 200}, {200, 200}, {200, 400}, {0, 400}}; }

float largestTurnDegrees(const Polygon& p) {
  float most = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 in = p[i] - p[(i + p.size() - 1) % p.size()], out = p[(i + 1) % p.size()] - p[i];
    most = std::max(most, std::fabs(std::atan2(in.x * out.y - in.y * out.x, glm::dot(in, out))) * 57.29578f);
  }
  return most;
}

TEST(Outline, FlatteningStaysWithinTheToleranceOfEachCurve) {
  // A full circle of arcs: every point on it, every chord's middle close to it.
  const float r = 300, tol = 0.5f;
  Path circle({r, 0});
  circle.arcAround({0, 0}, 120).arcAround({0, 0}, 120).arcAround({0, 0}, 120);
  Polygon c = circle.flatten(tol);
  ASSERT_GT(c.size(), 20u);
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_NEAR(glm::length(c[i]), r, 1e-2f);
    Vec2 mid = 0.5f * (c[i] + c[(i + 1) % c.size()]);
    EXPECT_GE(glm::length(mid), r - tol - 1e-2f);
  }
  EXPECT_NEAR(polygonArea(c), 3.14159265f * r * r, 3.14159265f * r * r * 0.01f);
  EXPECT_FALSE(selfIntersects(c));

  // A cubic's points: its ends kept, none repeated, the closing point left out.
  Path s({0, 0});
  s.cubicTo({100, 200}, {300, 200}, {400, 0}).lineTo({400, -100}).lineTo({0, -100});
  Polygon p = s.flatten(tol);
  EXPECT_EQ(p.front(), Vec2(0, 0));
  EXPECT_NE(std::find(p.begin(), p.end(), Vec2(400, 0)), p.end());
  EXPECT_NE(p.back(), p.front());
  for (size_t i = 0; i + 1 < p.size(); ++i) EXPECT_GT(glm::length(p[i + 1] - p[i]), 1e-3f);
  // The top of the curve (t = 1/2) is 150 up; a finer tolerance comes nearer.
  float top = 0;
  for (Vec2 q : p) top = std::max(top, q.y);
  EXPECT_NEAR(top, 150, tol);
  EXPECT_GT(s.flatten(0.05f).size(), p.size());
}

TEST(Outline, InsideDistanceAndCrossings) {
  Polygon l = ell();
  EXPECT_TRUE(contains(l, {100, 100}));
  EXPECT_TRUE(contains(l, {100, 300}));
  EXPECT_FALSE(contains(l, {300, 300})) << "the cut-away corner";
  EXPECT_FALSE(contains(l, {-10, 100}));
  EXPECT_NEAR(distanceToEdge(l, {100, 100}), 100, 1e-3f);
  EXPECT_NEAR(distanceToEdge(l, {300, 300}), 100, 1e-3f);
  EXPECT_NEAR(distanceToEdge(l, {150, 150}), std::sqrt(2.0f) * 50, 1e-3f) << "to the inner corner";
  EXPECT_NEAR(polygonArea(l), 3 * 200 * 200, 1e-2f);
  Polygon reversed(l.rbegin(), l.rend());
  EXPECT_NEAR(polygonArea(reversed), -3 * 200 * 200, 1e-2f);

  struct Case {
    std::string name;
    Polygon p;
    bool crosses;
  };
  const std::vector<Case> cases{
      {"an L", l, false},
      {"the L the other way round", reversed, false},
      {"a bow tie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, true},
      // Lopsided, so its area is not zero: only its first and third edges cross.
      {"a lopsided bow tie", {{0, 0}, {200, 100}, {200, 0}, {0, 200}}, true},
      {"a corner touching a side", {{0, 0}, {200, 0}, {200, 200}, {100, 0}, {0, 200}}, true},
      {"a point twice", {{0, 0}, {100, 0}, {100, 0}, {100, 100}}, true},
      {"a spike back along itself", {{0, 0}, {100, 0}, {50, 0}, {50, 100}}, true},
      {"two points", {{0, 0}, {100, 0}}, true},
      {"no area", {{0, 0}, {100, 0}, {200, 0}}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(selfIntersects(c.p), c.crosses) << c.name;
}

TEST(Outline, RoundedCornersStayInsideTangentAndSimple) {
  struct Case {
    Polygon sharp;
    int outer, inner;  // corners
  };
  for (const Case& c : {Case{rect(600, 400), 4, 0}, Case{ell(), 5, 1}}) {
    const Polygon& sharp = c.sharp;
    Polygon round = roundCorners(sharp, 60, 25, 0.5f);
    EXPECT_FALSE(selfIntersects(round));
    EXPECT_GT(round.size(), sharp.size() * 4);
    EXPECT_LT(largestTurnDegrees(round), 25.0f) << "no sharp corner left";
    // Each outer corner loses, each inner one gains, what a circular fillet does.
    const float fillet = (1 - 3.14159265f / 4) * 60 * 60;
    EXPECT_NEAR(polygonArea(round), polygonArea(sharp) - float(c.outer - c.inner) * fillet,
                0.002f * polygonArea(sharp));
    for (Vec2 q : round) EXPECT_LT(distanceToEdge(sharp, q), 60.0f);
  }
  // A rectangle's corner of radius 60 comes within 60 (1 - 1/sqrt 2) of
  // where the corner was, as a circular fillet does.
  Polygon r = roundCorners(rect(600, 400), 60, 25, 0.2f);
  float nearest = 1e9f;
  for (Vec2 q : r) nearest = std::min(nearest, glm::length(q - Vec2(300, 200)));
  EXPECT_NEAR(nearest, 60 * (std::sqrt(2.0f) - 1), 2.0f);
  // A side shorter than two fillets shares itself between its corners.
  Polygon thin = roundCorners(rect(600, 50), 60, 25, 0.5f);
  EXPECT_FALSE(selfIntersects(thin));
}

TEST(Outline, OffsetInwardKeepsEverySideTheDistanceAway) {
  Polygon l = ell();
  // The L moved in by 20 on every side, the inner corner included.
  const Polygon inset{{20, 20}, {380, 20}, {380, 180}, {180, 180}, {180, 380}, {20, 380}};
  for (const Polygon& p : {l, Polygon(l.rbegin(), l.rend())}) {
    Polygon in = offsetInward(p, 20);
    ASSERT_EQ(in.size(), p.size());
    EXPECT_FALSE(selfIntersects(in));
    for (Vec2 q : in) {
      EXPECT_TRUE(contains(p, q));
      EXPECT_TRUE(std::any_of(inset.begin(), inset.end(), [&](Vec2 c) { return glm::length(c - q) < 1e-3f; }))
          << q.x << ", " << q.y;
    }
    EXPECT_NEAR(std::fabs(polygonArea(in)), 360 * 160 + 160 * 200, 1.0f);  // the L from (20, 20) to (380, 380)
  }
}

TEST(Outline, PackingsKeepClearOfTheEdgeAndApart) {
  const float pitch = 160, clearance = 110;
  for (Lattice lattice : {Lattice::Hexagonal, Lattice::Square}) {
    SCOPED_TRACE(lattice == Lattice::Hexagonal ? "hexagonal" : "square");
    Polygon shape = roundCorners(ell(), 60);
    for (Vec2& q : shape) q *= 2.2f;
    auto pts = latticeInside(shape, pitch, clearance, lattice);
    ASSERT_GE(pts.size(), 8u);
    for (size_t i = 0; i < pts.size(); ++i) {
      EXPECT_TRUE(contains(shape, pts[i].p));
      EXPECT_GE(distanceToEdge(shape, pts[i].p), clearance);
      for (size_t j = i + 1; j < pts.size(); ++j) EXPECT_GE(glm::length(pts[i].p - pts[j].p), pitch - 1e-2f);
      // Rows from the top down.
      if (i > 0) {
        EXPECT_TRUE(pts[i].row > pts[i - 1].row || pts[i].p.y == pts[i - 1].p.y);
      }
    }
  }
  // A rectangle that holds 5 x 3 square cells exactly, and lies even about its middle.
  Polygon r = rect(4 * pitch + 2 * clearance + 2, 2 * pitch + 2 * clearance + 2);
  auto grid = latticeInside(r, pitch, clearance, Lattice::Square);
  EXPECT_EQ(grid.size(), 15u);
  Vec2 centre(0.0f);
  for (auto& q : grid) centre += q.p / float(grid.size());
  EXPECT_NEAR(centre.x, 0, 1e-2f);
  EXPECT_NEAR(centre.y, 0, 1e-2f);
  EXPECT_EQ(grid.back().row, 2);

  // Rings about a disc's centre: 1, then 6 (or a multiple of the symmetry asked).
  Path disc({500, 0});
  disc.arcAround({0, 0}, 360);
  Polygon d = disc.flatten();
  auto rings = ringsInside(d, {0, 0}, pitch, clearance);
  ASSERT_GE(rings.size(), 7u);
  EXPECT_EQ(rings[0].p, Vec2(0, 0));
  EXPECT_EQ(std::count_if(rings.begin(), rings.end(), [](const LatticePoint& q) { return q.row == 1; }), 6);
  auto fives = ringsInside(d, {0, 0}, pitch, clearance, 5);
  EXPECT_EQ(std::count_if(fives.begin(), fives.end(), [](const LatticePoint& q) { return q.row == 1; }), 5);
  for (auto& q : rings) EXPECT_GE(distanceToEdge(d, q.p), clearance);
  // A first ring further out than a pitch leaves the middle empty.
  auto wide = ringsInside(d, {0, 0}, pitch, clearance, 1, 100);
  EXPECT_TRUE(std::none_of(wide.begin(), wide.end(), [](const LatticePoint& q) { return q.row == 0; }));
}

// A tray along an L: the rim follows the outline (its outer edge on it),
// and each flat face covers the L's inside once, except the holes.
TEST(Outline, ATrayFollowsAnOutlineThatIsNotConvex) {
  TrayShape t;
  t.thickness = 40;
  t.outline = roundCorners(ell(), 40);
  t.holes = {{100, 100}, {100, 300}};
  t.holeRadius = 40;
  t.holeSegments = 12;
  auto mesh = makeTray(t);
  ASSERT_FALSE(mesh->indices.empty());
  const float e = 20;
  for (auto& v : mesh->vertices) {
    Vec2 q(v.position);
    if (!contains(t.outline, q)) {
      EXPECT_LT(distanceToEdge(t.outline, q), 0.5f) << "a point outside the outline";
    }
    EXPECT_LE(std::fabs(v.position.z), e + 1e-3f);
  }
  auto covers = [&](Vec2 p, float z) {
    int n = 0;
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
      Vec3 a = mesh->vertices[mesh->indices[i]].position, b = mesh->vertices[mesh->indices[i + 1]].position,
           c = mesh->vertices[mesh->indices[i + 2]].position;
      if (std::fabs(a.z - z) > 1e-3f || std::fabs(b.z - z) > 1e-3f || std::fabs(c.z - z) > 1e-3f) continue;
      auto side = [&](Vec3 u, Vec3 w) { return (w.x - u.x) * (p.y - u.y) - (w.y - u.y) * (p.x - u.x); };
      float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
      n += (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
    }
    return n;
  };
  int checked = 0;
  for (float z : {e, -e})
    for (float x = 3.3f; x < 400; x += 11)
      for (float y = 2.7f; y < 400; y += 11) {
        Vec2 p(x, y);
        bool inHole = glm::length(p - t.holes[0]) < 38 || glm::length(p - t.holes[1]) < 38;
        bool nearHole =
            std::fabs(glm::length(p - t.holes[0]) - 40) < 3 || std::fabs(glm::length(p - t.holes[1]) - 40) < 3;
        if (nearHole) continue;
        if (inHole) {
          EXPECT_EQ(covers(p, z), 0) << x << ", " << y;
        } else if (contains(t.outline, p) && distanceToEdge(t.outline, p) > e + 2) {
          EXPECT_EQ(covers(p, z), 1) << x << ", " << y;
          ++checked;
        } else if (!contains(t.outline, p)) {
          EXPECT_EQ(covers(p, z), 0) << "the cut-away corner at " << x << ", " << y;
        }
      }
  EXPECT_GT(checked, 1000);
}

}  // namespace
