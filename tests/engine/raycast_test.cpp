// The collider ray test takes shortcuts; it must answer as the plain slab
// test does for every box and ray.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"

using namespace engine;

namespace {

// The slab test with no early way out.
float plainRaycast(const BoxCollider& box, const Ray& ray) {
  // World matrix of the box, with its parents' placement included. Its inverse takes the ray into
  // local space, where the box is aligned to the axes however it is turned or skewed.
  Mat4 world = box.transform().worldMatrix();
  Mat4 toLocal = glm::inverse(world);
  Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1.0f));
  // A w of 0 leaves out the translation. The direction is not normalised again, so t means the
  // same along the local and the world ray.
  Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0.0f));
  Vec3 lo = box.center() - box.size() * 0.5f, hi = box.center() + box.size() * 0.5f;
  // Starts as the whole line, so the first axis that is not parallel sets both ends and a skipped
  // one changes nothing.
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to this pair of faces never crosses them, and dividing by d[i] would give
    // infinities or NaN. It misses unless its origin already lies between them.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    // The spans share no point: x crossed over 2..4 and y over 5..6 gives tmin 5 and tmax 4, a
    // miss.
    if (tmin > tmax) return -1.0f;
  }
  // From inside the box tmin is negative and the exit point counts: -1 and 3 give 3. With both
  // negative the box is behind the ray.
  float t = tmin >= 0.0f ? tmin : tmax;
  if (t < 0.0f) return -1.0f;
  // Measured in world units, not in t: a direction of length 2 that hits at t = 3 gives 6.
  return glm::length(Vec3(world * Vec4(o + d * t, 1.0f)) - ray.origin);
}

}  // namespace

TEST(Raycast, AnswersAsThePlainSlabTest) {
  Runtime engine;
  engine.registerScene("R", [](Scene&) {});
  engine.openScene("R");
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-5.0f, 5.0f), scale(0.05f, 3.0f), angle(0.0f, 360.0f);
  auto& parent = engine.scene().addRoot("Parent");
  auto& boxObj = parent.addChild("Box");
  auto& box = boxObj.add<BoxCollider>();
  int hits = 0;
  for (int i = 0; i < 20000; ++i) {
    parent.transform.setLocalPosition({pos(rng), pos(rng), pos(rng)});
    // A turned child under an unevenly scaled parent gets a skewed world matrix, which a shortcut
    // using only position, rotation and scale would get wrong.
    parent.transform.setLocalEulerAngles({angle(rng), angle(rng), angle(rng)});
    parent.transform.setLocalScale({scale(rng), scale(rng), scale(rng)});
    boxObj.transform.setLocalPosition({pos(rng) * 0.2f, pos(rng) * 0.2f, pos(rng) * 0.2f});
    boxObj.transform.setLocalEulerAngles({angle(rng), angle(rng), angle(rng)});
    boxObj.transform.setLocalScale({scale(rng), scale(rng), scale(rng)});
    box.setCenter({pos(rng) * 0.1f, pos(rng) * 0.1f, pos(rng) * 0.1f});
    box.setSize({scale(rng), scale(rng), scale(rng)});
    // Rays from all around, some unnormalised, aimed near the box.
    Vec3 origin{pos(rng) * 4, pos(rng) * 4, pos(rng) * 4};
    // Up to 2 units off the object's position on each axis, so that some rays miss.
    Vec3 target = boxObj.transform.position() + Vec3(pos(rng), pos(rng), pos(rng)) * 0.4f;
    Vec3 dir = target - origin;
    if (i % 2 == 0) dir = glm::normalize(dir);
    Ray ray{origin, dir};
    float expected = plainRaycast(box, ray), got = box.raycast(ray);
    // Hit or miss must agree; distances to float rounding of the matrix products.
    ASSERT_EQ(got >= 0.0f, expected >= 0.0f) << "case " << i;
    if (expected >= 0.0f) {
      // The tolerance grows with distance: 0.0001 up to 1 unit, 0.003 at 30.
      ASSERT_NEAR(got, expected, 1e-4f * std::max(1.0f, expected)) << "case " << i;
    }
    if (expected >= 0.0f) ++hits;
  }
  EXPECT_GT(hits, 2000);  // both answers were tried often
  EXPECT_LT(hits, 18000);
}

// Compares element by element with ASSERT_EQ, not within a tolerance, so localMatrix must round
// just as these glm calls do. The scales drawn include negative ones.
TEST(Transform, LocalMatrixIsTranslateRotateScale) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> v(-50.0f, 50.0f), a(0.0f, 360.0f);
  Object o("o");
  for (int i = 0; i < 20000; ++i) {
    o.transform.setLocalPosition({v(rng), v(rng), v(rng)});
    o.transform.setLocalEulerAngles({a(rng), a(rng), a(rng)});
    o.transform.setLocalScale({v(rng), v(rng), v(rng)});
    // Every seventh case is flattened in y, which gives a matrix with no inverse.
    if (i % 7 == 0) o.transform.setLocalScale({o.transform.localScale().x, 0.0f, o.transform.localScale().z});
    Mat4 plain = glm::translate(Mat4(1.0f), o.transform.localPosition());
    plain *= glm::mat4_cast(o.transform.localRotation());
    plain = glm::scale(plain, o.transform.localScale());
    Mat4 got = o.transform.localMatrix();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) ASSERT_EQ(got[c][r], plain[c][r]) << "case " << i;
  }
}
