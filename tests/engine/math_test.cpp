/*
 * Checks Euler angle conversion, nested rotations and the stepwise turning of one vector toward
 * another. Euler angles are in degrees, while the turning limit is in radians. Results are
 * compared within a small tolerance, as they pass through floating-point trigonometry.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/runtime/Runtime.h"

using namespace engine;

namespace {
void expectVec(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Euler, RoundTripsInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 180, 0}, {0, 180, 0}}, {{0, -10, 0}, {0, 350, 0}},       {{10, 20, 30}, {10, 20, 30}},
      {{0, 0, 0}, {0, 0, 0}},     {{0, 359.5f, 0}, {0, 359.5f, 0}}, {{-30, 45, 0}, {330, 45, 0}},
  };
  // Negative angles come back wrapped, so -10 is expected as 350 and -30 as 330.
  for (auto& c : cases) expectVec(eulerFromQuat(quatFromEuler(c.in)), c.out);
}

TEST(Transform, WorldEulerAndLocalYTurn) {
  Runtime e;
  auto root = Object::make("Root");
  Object& child = root->addChild("Child");
  root->transform.setLocalEulerAngles({0, 90, 0});
  child.transform.setLocalEulerAngles({0, 10, 0});
  expectVec(child.transform.eulerAngles(), {0, 100, 0});
  child.transform.setEulerAngles({0, 180, 0});
  expectVec(child.transform.localEulerAngles(), {0, 90, 0});
  child.transform.rotateLocalY(100.0f);
  // The local yaw goes from 90 to 190, and the parent's 90 makes 280 in the world.
  expectVec(child.transform.eulerAngles(), {0, 280, 0});
}

TEST(RotateTowards, YawMovesByNumericDifference) {
  // After a spin only the yaw differs: the yaw moves straight toward its target.
  struct Case {
    Vec3 from, target;
    float step;
    Vec3 expect;
  } cases[] = {
      {{0, 350, 0}, {0, 180, 0}, 100, {0, 250, 0}}, {{0, 10, 0}, {0, 180, 0}, 100, {0, 110, 0}},
      {{0, 350, 0}, {0, 0, 0}, 100, {0, 250, 0}},  // to zero length: straight, through 350 degrees
      {{0, 175, 0}, {0, 180, 0}, 100, {0, 180, 0}}, {{0, 0, 0}, {0, 180, 0}, 50, {0, 50, 0}},  // from zero length
  };
  // Along one axis the vectors differ only in length, so the step limits the length: 350 toward
  // 180 gives 350 - 100 = 250, and 175 stops at 180 without overshooting.
  for (auto& c : cases) expectVec(rotateTowards(c.from, c.target, c.step, c.step), c.expect);
}

TEST(RotateTowards, TurnsDirectionByAtMostMaxRadians) {
  Vec3 r = rotateTowards({1, 0, 0}, {0, 2, 0}, glm::radians(45.0f), 0.5f);
  // The length grows from 1 toward 2 by at most 0.5, independently of the 45 degree turn.
  EXPECT_NEAR(glm::length(r), 1.5f, 1e-4f);
  Vec3 d = glm::normalize(r);
  EXPECT_NEAR(d.x, std::cos(glm::radians(45.0f)), 1e-4f);
  EXPECT_NEAR(d.y, std::sin(glm::radians(45.0f)), 1e-4f);
  // Large enough steps land exactly on the target.
  expectVec(rotateTowards({1, 0, 0}, {0, 2, 0}, 10.0f, 10.0f), {0, 2, 0}, 1e-5f);
  // Opposite directions still turn.
  Vec3 o = rotateTowards({1, 0, 0}, {-1, 0, 0}, glm::radians(90.0f), 0.0f);
  EXPECT_NEAR(o.x, 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(o), 1.0f, 1e-4f);
}
