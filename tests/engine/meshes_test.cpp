#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "engine/scene/Meshes.h"

using namespace engine;

namespace {

// Every mesh: indices in range, unit normals, triangles wound with their
// face normal on the side of their vertex normals (the renderer culls by it).
void expectWellFormed(const Mesh& m) {
  ASSERT_FALSE(m.vertices.empty());
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  for (auto i : m.indices) ASSERT_LT(i, m.vertices.size());
  for (auto& v : m.vertices) {
    EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y) && std::isfinite(v.position.z));
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &c = m.vertices[m.indices[t + 2]];
    Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    ASSERT_GT(glm::length(n), 0.0f) << m.name << " triangle " << t / 3 << " has no area";
    EXPECT_GT(glm::dot(n, a.normal + b.normal + c.normal), 0.0f) << m.name << " triangle " << t / 3;
  }
}

// Smooth: where two triangles share a position, they share its normal.
void expectSmooth(const Mesh& m, float maxDegreesBetweenNeighbours) {
  std::map<std::tuple<int, int, int>, Vec3> seen;
  for (auto& v : m.vertices) {
    auto key = std::make_tuple(int(std::lround(v.position.x * 1e4f)), int(std::lround(v.position.y * 1e4f)),
                               int(std::lround(v.position.z * 1e4f)));
    auto [it, fresh] = seen.emplace(key, v.normal);
    if (!fresh) {
      EXPECT_GT(glm::dot(it->second, v.normal), 0.999f) << m.name << " has a crease at a seam";
    }
  }
  float minCos = std::cos(glm::radians(maxDegreesBetweenNeighbours));
  for (size_t t = 0; t < m.indices.size(); t += 3)
    for (int e = 0; e < 3; ++e) {
      const Vertex& a = m.vertices[m.indices[t + e]];
      const Vertex& b = m.vertices[m.indices[t + (e + 1) % 3]];
      EXPECT_GT(glm::dot(a.normal, b.normal), minCos) << m.name;
    }
}

TEST(Meshes, ADomeRisesFromItsBaseCircleTowardItsFace) {
  auto d = makeDome(0.5f, 0.3f, 24, 8);
  expectWellFormed(*d);
  expectSmooth(*d, 25.0f);
  EXPECT_NEAR(d->boundsMax.z, 0.3f, 1e-4f);
  EXPECT_NEAR(d->boundsMin.z, 0.0f, 1e-4f);
  EXPECT_NEAR(d->boundsMax.x, 0.5f, 1e-4f);
  EXPECT_NEAR(d->boundsMin.y, -0.5f, 1e-4f);
  EXPECT_EQ(d->vertices.size(), size_t(25 * 9));

  auto back = makeDome(0.5f, 0.3f, 24, 8, Facing::Back);
  expectWellFormed(*back);
  EXPECT_NEAR(back->boundsMin.z, -0.3f, 1e-4f);
  EXPECT_NEAR(back->boundsMax.z, 0.0f, 1e-4f);
}

TEST(Meshes, APressedDomeIsAHollowSunkBelowItsMouth) {
  // A mouth of 0.5 in a collar of 0.55.
  auto p = makePressedDome(0.55f, 0.25f, 0.5f / 0.55f, 24, 12);
  expectWellFormed(*p);
  expectSmooth(*p, 30.0f);
  EXPECT_NEAR(p->boundsMax.z, 0.0f, 1e-5f);
  EXPECT_NEAR(p->boundsMin.z, -0.25f, 1e-4f);
  EXPECT_NEAR(p->boundsMax.x, 0.55f, 1e-4f);
  EXPECT_NEAR(p->hollowRadius, 0.5f, 1e-5f);
  float floorOcclusion = 1.0f;
  for (auto& v : p->vertices) {
    float r = glm::length(Vec2(v.position));
    // Concave all over: every normal leans toward the axis, out of the hollow.
    EXPECT_LE(glm::dot(Vec2(v.normal), Vec2(v.position)), 1e-5f);
    EXPECT_GT(v.normal.z, 0.0f);
    if (r > 0.5f - 1e-4f) {
      // The mouth leaves z = 0 flat, as the ring's inner foot does, and is lit
      // as in the open; so is the collar.
      EXPECT_NEAR(v.position.z, 0.0f, 1e-5f);
      EXPECT_GT(v.normal.z, 0.999f);
      EXPECT_FLOAT_EQ(v.occlusion, 1.0f);
    }
    if (r < 1e-5f) {
      EXPECT_NEAR(v.position.z, -0.25f, 1e-5f);
      EXPECT_GT(v.normal.z, 0.999f);
      floorOcclusion = v.occlusion;
    }
  }
  // Darker the deeper: the floor sees the least of its surroundings.
  EXPECT_LT(floorOcclusion, 0.7f);
  EXPECT_GT(floorOcclusion, 0.2f);
  for (auto& a : p->vertices)
    for (auto& b : p->vertices)
      if (a.position.z < b.position.z - 1e-4f) {
        EXPECT_LT(a.occlusion, b.occlusion);
      }
  // Steep enough inside to turn its far wall to the light: about 45 degrees at the steepest.
  float steepest = 0;
  for (auto& v : p->vertices) steepest = std::max(steepest, std::acos(std::min(1.0f, v.normal.z)));
  EXPECT_GT(glm::degrees(steepest), 40.0f);
  EXPECT_LT(glm::degrees(steepest), 60.0f);

  // The back's sinks toward +z, into the tray from behind.
  auto back = makePressedDome(0.55f, 0.25f, 0.5f / 0.55f, 24, 10, Facing::Back);
  expectWellFormed(*back);
  EXPECT_NEAR(back->boundsMax.z, 0.25f, 1e-4f);
  EXPECT_NEAR(back->boundsMin.z, 0.0f, 1e-5f);
}

TEST(Meshes, ARingIsARidgeBetweenItsRadii) {
  auto r = makeRing(0.5f, 0.6f, 0.05f, 32, 6);
  expectWellFormed(*r);
  expectSmooth(*r, 60.0f);
  for (auto& v : r->vertices) {
    float d = glm::length(Vec2(v.position));
    EXPECT_GE(d, 0.5f - 1e-4f);
    EXPECT_LE(d, 0.6f + 1e-4f);
  }
  EXPECT_NEAR(r->boundsMax.z, 0.05f, 1e-4f);
  // Its feet leave the tray tangentially.
  for (auto& v : r->vertices)
    if (v.position.z < 1e-6f) {
      EXPECT_GT(v.normal.z, 0.999f);
    }
}

// The count is the fewest (in fours) whose chords stay within the tolerance:
// a bubble drawn small needs few, one drawn large needs more, and the
// bounds hold for circles too small or too large to matter.
TEST(Meshes, SegmentsForACircleKeepItsChordsWithinTheTolerance) {
  const float pi = 3.14159265f;
  struct Case {
    float radius, tolerance;
    int expected;
  };
  for (const Case& c : std::vector<Case>{
           {64, 0.75f, 24}, {30, 0.75f, 16}, {64, 1.0f, 20}, {300, 0.1f, 64}, {2, 1.0f, 8}, {0, 1.0f, 8}, {64, 0, 8}}) {
    int n = segmentsForCircle(c.radius, c.tolerance);
    EXPECT_EQ(n, c.expected) << c.radius << " " << c.tolerance;
    EXPECT_EQ(n % 4, 0);
    if (n > 8 && n < 64) {
      EXPECT_LE(c.radius * (1 - std::cos(pi / float(n))), c.tolerance * 1.0001f);
      EXPECT_GT(c.radius * (1 - std::cos(pi / float(n - 4))), c.tolerance);
    }
  }
}

TEST(Meshes, ATrayIsARoundedSlabOfItsSize) {
  auto t = makeTray({4.0f, 3.0f, 0.3f, 0.6f, 8, 6});
  expectWellFormed(*t);
  expectSmooth(*t, 40.0f);
  EXPECT_NEAR(t->boundsMax.x, 2.0f, 1e-4f);
  EXPECT_NEAR(t->boundsMin.y, -1.5f, 1e-4f);
  EXPECT_NEAR(t->boundsMax.z, 0.15f, 1e-4f);
  EXPECT_NEAR(t->boundsMin.z, -0.15f, 1e-4f);
  // A corner is cut round: nothing reaches the bounding box's corner.
  for (auto& v : t->vertices) EXPECT_GT(glm::length(Vec2(v.position) - Vec2(2.0f, 1.5f)), 0.6f * 0.41f);
  // A corner radius as large as it can be makes a disc.
  auto disc = makeTray({2.0f, 2.0f, 0.2f, 5.0f});
  expectWellFormed(*disc);
  for (auto& v : disc->vertices) EXPECT_LE(glm::length(Vec2(v.position)), 1.0f + 1e-4f);
}

// The area of a face's triangles whose corners all lie at z, and whether
// any of them covers the point p.
float faceArea(const Mesh& m, float z) {
  float area = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    if (std::fabs(a.z - z) < 1e-6f && std::fabs(b.z - z) < 1e-6f && std::fabs(c.z - z) < 1e-6f)
      area += 0.5f * glm::length(glm::cross(b - a, c - a));
  }
  return area;
}
int coverCount(const Mesh& m, float z, Vec2 p) {
  int n = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    Vec3 a = m.vertices[m.indices[t]].position, b = m.vertices[m.indices[t + 1]].position,
         c = m.vertices[m.indices[t + 2]].position;
    if (std::fabs(a.z - z) > 1e-6f || std::fabs(b.z - z) > 1e-6f || std::fabs(c.z - z) > 1e-6f) continue;
    auto side = [&](Vec3 u, Vec3 v) { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
    float s0 = side(a, b), s1 = side(b, c), s2 = side(c, a);
    n += (s0 > 0 && s1 > 0 && s2 > 0) || (s0 < 0 && s1 < 0 && s2 < 0);
  }
  return n;
}

TEST(Meshes, ATrayWithHolesIsOpenUnderEveryBubbleOnBothFaces) {
  TrayShape shape{4.0f, 3.0f, 0.3f, 0.6f, 8, 6};
  TrayShape holed = shape;
  holed.holes = {{-1.0f, 0.6f}, {0.0f, 0.6f}, {1.0f, 0.6f}, {-0.5f, -0.6f}, {0.5f, -0.6f}};
  holed.holeRadius = 0.4f;
  holed.holeSegments = 20;
  auto solid = makeTray(shape), t = makeTray(holed);
  expectWellFormed(*t);
  expectSmooth(*t, 40.0f);
  EXPECT_EQ(t->boundsMin, solid->boundsMin);
  EXPECT_EQ(t->boundsMax, solid->boundsMax);
  // Each face loses exactly its holes' area.
  float hole = 0.5f * 20 * 0.4f * 0.4f * std::sin(2 * 3.14159265f / 20);
  for (float z : {0.15f, -0.15f}) {
    EXPECT_NEAR(faceArea(*t, z), faceArea(*solid, z) - 5 * hole, 1e-3f) << "face at z " << z;
    for (Vec2 c : holed.holes) {
      EXPECT_EQ(coverCount(*t, z, c), 0);
      EXPECT_EQ(coverCount(*t, z, c + Vec2(0.37f, 0.05f)), 0);
      // Just outside a hole, the face is there, once.
      EXPECT_EQ(coverCount(*t, z, c + Vec2(0.03f, 0.43f)), 1);
    }
    EXPECT_EQ(coverCount(*t, z, {1.7f, 1.2f}), 1);
    EXPECT_EQ(coverCount(*t, z, {0.0f, 0.01f}), 1);
  }
  // Round toys: a disc with a ring of holes round one in the middle.
  TrayShape round{2.0f, 2.0f, 0.2f, 1.0f, 16, 6};
  round.holes.push_back({0, 0});
  for (int i = 0; i < 6; ++i) round.holes.push_back(0.55f * Vec2(std::cos(i * 1.0472f), std::sin(i * 1.0472f)));
  round.holeRadius = 0.22f;
  auto disc = makeTray(round);
  expectWellFormed(*disc);
  for (Vec2 c : round.holes) EXPECT_EQ(coverCount(*disc, 0.1f, c), 0);
  EXPECT_EQ(coverCount(*disc, 0.1f, {0.0f, 0.3f}), 1);
}

TEST(Meshes, ABoxAndAQuad) {
  auto b = makeBox({2, 1, 0.5f});
  expectWellFormed(*b);
  EXPECT_EQ(b->vertices.size(), 24u);
  EXPECT_NEAR(b->boundsMax.x, 1.0f, 1e-6f);
  EXPECT_NEAR(b->boundsMin.z, -0.25f, 1e-6f);
  auto q = makeQuad({2, 1});
  expectWellFormed(*q);
  EXPECT_EQ(q->indices.size(), 6u);
  for (auto& v : q->vertices) EXPECT_EQ(v.normal, Vec3(0, 0, -1));
  // Upright for a camera looking along +z: the top left is at -x, +y.
  for (auto& v : q->vertices)
    if (v.uv == Vec2(0, 0)) {
      EXPECT_EQ(Vec2(v.position), Vec2(-1.0f, 0.5f));
    }
}

TEST(Meshes, UvsAreUprightAsTheFaceIsSeen) {
  // A toy at yaw 180 shows its local +x on the viewer's left.
  auto d = makeDome(0.5f, 0.3f, 24, 8);
  for (auto& v : d->vertices) {
    EXPECT_NEAR(v.uv.x, 0.5f - v.position.x, 1e-4f);
    EXPECT_NEAR(v.uv.y, 0.5f - v.position.y, 1e-4f);
  }
}

}  // namespace
