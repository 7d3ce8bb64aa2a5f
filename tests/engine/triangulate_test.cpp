#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Triangulate.h"

using namespace engine;

namespace {

std::vector<Vec2> circle(Vec2 c, float r, int n, bool clockwise = false) {
  std::vector<Vec2> p;
  for (int i = 0; i < n; ++i) {
    float a = 6.2831853f * float(i) / float(n) * (clockwise ? -1.0f : 1.0f);
    p.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
  }
  return p;
}

bool inside(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

struct Case {
  std::string name;
  std::vector<Vec2> outline;
  std::vector<std::vector<Vec2>> holes;
};

// Every point of a fine grid that lies in the outline and in no hole is
// covered by exactly one triangle, every other point by none (points within
// a hair of an edge are left out), and all triangles turn left.
void expectFills(const Case& c) {
  SCOPED_TRACE(c.name);
  std::vector<Vec2> pts = c.outline;
  size_t total = c.outline.size();
  for (auto& h : c.holes) {
    pts.insert(pts.end(), h.begin(), h.end());
    total += h.size();
  }
  auto tris = triangulate(c.outline, c.holes);
  ASSERT_EQ(tris.size() % 3, 0u);
  // A polygon of n corners with h holes makes n + 2h - 2 triangles.
  EXPECT_EQ(tris.size() / 3, total + 2 * c.holes.size() - 2);
  for (size_t t = 0; t < tris.size(); t += 3) {
    ASSERT_LT(tris[t + 2], pts.size());
    Vec2 a = pts[tris[t]], b = pts[tris[t + 1]], d = pts[tris[t + 2]];
    EXPECT_GE((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x), 0.0f) << "triangle " << t / 3;
  }
  Vec2 lo(1e9f), hi(-1e9f);
  for (auto p : c.outline) lo = glm::min(lo, p), hi = glm::max(hi, p);
  int checked = 0;
  for (int i = 0; i <= 97; ++i)
    for (int j = 0; j <= 97; ++j) {
      Vec2 p = lo + (hi - lo) * Vec2(i / 97.0f, j / 97.0f) + Vec2(1e-4f, 3e-4f);
      int covering = 0;
      bool nearEdge = false;
      for (size_t t = 0; t < tris.size(); t += 3) {
        Vec2 a = pts[tris[t]], b = pts[tris[t + 1]], d = pts[tris[t + 2]];
        auto side = [&](Vec2 u, Vec2 v) {
          float len = glm::length(v - u);
          return len > 0 ? ((v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x)) / len : 0.0f;
        };
        float s0 = side(a, b), s1 = side(b, d), s2 = side(d, a);
        if (s0 > 0 && s1 > 0 && s2 > 0) ++covering;
        float m = std::min(std::fabs(s0), std::min(std::fabs(s1), std::fabs(s2)));
        if (m < 1e-3f * glm::length(hi - lo) && s0 > -1e-3f && s1 > -1e-3f && s2 > -1e-3f) nearEdge = true;
      }
      if (nearEdge) continue;
      bool in = inside(c.outline, p);
      for (auto& h : c.holes) in = in && !inside(h, p);
      EXPECT_EQ(covering, in ? 1 : 0) << "at " << p.x << ", " << p.y;
      ++checked;
    }
  EXPECT_GT(checked, 6000);
}

TEST(Triangulate, FillsAPolygonAroundItsHoles) {
  std::vector<Case> cases;
  cases.push_back({"a convex outline", circle({0, 0}, 1, 12), {}});
  cases.push_back({"an outline turning clockwise", circle({0, 0}, 1, 12, true), {}});
  // A concave one: an L.
  cases.push_back({"an L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {}});
  // Holes in a row share their height with each other and with the outline's corners.
  std::vector<Vec2> square{{-2, -1}, {2, -1}, {2, 1}, {-2, 1}};
  cases.push_back({"a row of holes",
                   square,
                   {circle({-1, 0}, 0.4f, 16), circle({0, 0}, 0.4f, 16, true), circle({1, 0}, 0.4f, 16)}});
  // A round tray: a hole in the middle, rings of holes around it.
  Case round{"a round tray", circle({0, 0}, 4, 64), {circle({0, 0}, 0.6f, 24)}};
  for (int i = 0; i < 6; ++i)
    round.holes.push_back(circle(1.5f * Vec2(std::cos(i * 1.0472f), std::sin(i * 1.0472f)), 0.6f, 24));
  for (int i = 0; i < 12; ++i)
    round.holes.push_back(circle(3.0f * Vec2(std::cos(i * 0.5236f), std::sin(i * 0.5236f)), 0.6f, 24));
  cases.push_back(round);
  // A grid of holes in a rounded square: many bridges land on earlier ones.
  Case grid{"a grid", {}, {}};
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i <= 8; ++i) {
      float a = 1.5707963f * (float(c) + float(i) / 8.0f);
      Vec2 centre((c == 0 || c == 3) ? 3.0f : -3.0f, c < 2 ? 3.0f : -3.0f);
      grid.outline.push_back(centre + Vec2(std::cos(a), std::sin(a)));
    }
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) grid.holes.push_back(circle({(c - 1.5f) * 2.0f, (1.5f - r) * 2.0f}, 0.8f, 24));
  cases.push_back(grid);
  for (auto& c : cases) expectFills(c);
}

// Between holes, triangles stay short: none spans farther than from a hole
// to its neighbours (ear clipping alone leaves slivers across the face).
TEST(Triangulate, TrianglesJoinNeighboursOnly) {
  // A rounded square, its straight sides in steps of one.
  std::vector<Vec2> outline;
  for (int c = 0; c < 4; ++c) {
    Vec2 centre((c == 0 || c == 3) ? 3.0f : -3.0f, c < 2 ? 3.0f : -3.0f);
    for (int i = 0; i <= 8; ++i) {
      float a = 1.5707963f * (float(c) + float(i) / 8.0f);
      outline.push_back(centre + Vec2(std::cos(a), std::sin(a)));
    }
    Vec2 along(-std::sin(1.5707963f * float(c + 1)), std::cos(1.5707963f * float(c + 1)));
    for (int k = 1; k < 6; ++k) outline.push_back(outline.back() + along);
  }
  std::vector<std::vector<Vec2>> holes;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) holes.push_back(circle({(c - 1.5f) * 2.0f, (1.5f - r) * 2.0f}, 0.8f, 24));
  std::vector<Vec2> pts = outline;
  for (auto& h : holes) pts.insert(pts.end(), h.begin(), h.end());
  auto tris = triangulate(outline, holes);
  // Edges inside the face (the outline's own sides may be long).
  std::map<std::pair<uint32_t, uint32_t>, int> uses;
  for (size_t t = 0; t < tris.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      uint32_t a = tris[t + e], b = tris[t + (e + 1) % 3];
      ++uses[{std::min(a, b), std::max(a, b)}];
    }
  float longest = 0;
  for (auto& [e, n] : uses)
    if (n == 2) longest = std::max(longest, glm::length(pts[e.first] - pts[e.second]));
  EXPECT_LT(longest, 2.0f);  // the holes' pitch
}

TEST(Triangulate, TooFewPointsMakeNothing) {
  EXPECT_TRUE(triangulate({}).empty());
  EXPECT_TRUE(triangulate({{0, 0}, {1, 0}}).empty());
  EXPECT_EQ(triangulate({{0, 0}, {1, 0}, {0, 1}}).size(), 3u);
}

}  // namespace
