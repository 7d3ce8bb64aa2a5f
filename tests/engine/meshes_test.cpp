#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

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

TEST(Meshes, APressedDomeIsHollowAndStaysAboveTheTray) {
  auto p = makePressedDome(0.5f, 0.12f, 0.1f, 24, 8);
  expectWellFormed(*p);
  expectSmooth(*p, 35.0f);  // the rim turns over half a right angle in three rows
  EXPECT_GE(p->boundsMin.z, -1e-5f);
  EXPECT_NEAR(p->boundsMax.z, 0.12f, 2e-3f);
  // The middle lies `depth` below the rim, and its normal faces out of the hollow.
  const Vertex* centre = nullptr;
  for (auto& v : p->vertices)
    if (glm::length(Vec2(v.position)) < 1e-5f) centre = &v;
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->position.z, 0.02f, 1e-4f);
  EXPECT_GT(centre->normal.z, 0.99f);
  // Even a depth beyond the rim does not go below z = 0.
  EXPECT_GE(makePressedDome(0.5f, 0.05f, 0.5f)->boundsMin.z, -1e-5f);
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
