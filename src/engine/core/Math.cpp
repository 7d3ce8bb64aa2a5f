#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDeg = 3.14159265358979323846f / 180.0f;
}

float wrapDegrees(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0.0f) d += 360.0f;
  if (d >= 360.0f) d -= 360.0f;
  return d;
}

Quat quatFromEuler(Vec3 e) {
  Quat pitch = glm::angleAxis(e.x * kDeg, Vec3(1, 0, 0));
  Quat yaw = glm::angleAxis(e.y * kDeg, Vec3(0, 1, 0));
  Quat roll = glm::angleAxis(e.z * kDeg, Vec3(0, 0, 1));
  return glm::normalize(yaw * pitch * roll);
}

Vec3 eulerFromQuat(Quat q) {
  // R = Ry * Rx * Rz. With m[col][row] (GLM), the element at row r, col c is m[c][r].
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  float r12 = m[2][1];  // row 1, col 2 = -sin(pitch)
  float sinPitch = std::clamp(-r12, -1.0f, 1.0f);
  float pitch = std::asin(sinPitch);
  float yaw, roll;
  if (std::fabs(sinPitch) < 0.99999f) {
    yaw = std::atan2(m[2][0], m[2][2]);   // r02, r22
    roll = std::atan2(m[0][1], m[1][1]);  // r10, r11
  } else {
    // Gimbal lock: fold roll into yaw.
    roll = 0.0f;
    yaw = std::atan2(-m[0][2], m[0][0]);  // -r20, r00
  }
  Vec3 deg(pitch / kDeg, yaw / kDeg, roll / kDeg);
  Vec3 out(wrapDegrees(deg.x), wrapDegrees(deg.y), wrapDegrees(deg.z));
  // Values a hair below 360 read as 0, so a pose set to 0 reads back as 0.
  for (int i = 0; i < 3; ++i)
    if (out[i] > 359.9999f) out[i] = 0.0f;
  return out;
}

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta) {
  Vec3 d = target - current;
  float len = glm::length(d);
  if (len <= maxDelta || len == 0.0f) return target;
  return current + d / len * maxDelta;
}

Vec3 rotateTowards(Vec3 current, Vec3 target, float maxRadians, float maxLength) {
  float curLen = glm::length(current);
  float tgtLen = glm::length(target);
  constexpr float kTiny = 1e-5f;
  if (curLen > kTiny && tgtLen > kTiny) {
    Vec3 from = current / curLen;
    Vec3 to = target / tgtLen;
    float dot = std::clamp(glm::dot(from, to), -1.0f, 1.0f);
    if (dot > 1.0f - 1e-6f) return moveTowards(current, target, maxLength);
    float angle = std::acos(dot);
    Vec3 dir;
    if (angle <= maxRadians) {
      dir = to;
    } else {
      Vec3 axis = glm::cross(from, to);
      float axisLen = glm::length(axis);
      if (axisLen < 1e-6f) {
        // Opposite directions: any perpendicular axis serves.
        axis = glm::cross(from, std::fabs(from.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
        axisLen = glm::length(axis);
      }
      axis /= axisLen;
      dir = glm::angleAxis(maxRadians, axis) * from;
    }
    float delta = tgtLen - curLen;
    float len = curLen + std::clamp(delta, -maxLength, maxLength);
    return dir * len;
  }
  return moveTowards(current, target, maxLength);
}

}  // namespace engine
