#pragma once
// Vector maths for the engine and the game: GLM types plus the few
// operations the game's behaviour is written in terms of.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Euler angles are (pitch about x, yaw about y, roll about z) in degrees,
// applied roll first, then pitch, then yaw: q = yaw * pitch * roll.
Quat quatFromEuler(Vec3 degrees);
// The inverse of quatFromEuler, each angle brought into [0, 360).
Vec3 eulerFromQuat(Quat q);
// An angle in degrees brought into [0, 360).
float wrapDegrees(float degrees);

// Turns `current` toward `target` treating both as 3-vectors: the direction
// turns by at most maxRadians and the length changes by at most maxLength.
// Near-zero vectors and vectors already pointing the same way move straight
// toward the target instead. Never overshoots.
Vec3 rotateTowards(Vec3 current, Vec3 target, float maxRadians, float maxLength);

// Moves `current` toward `target` by at most maxDelta, landing on it exactly.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxDelta);

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};
};

// Screen-space rectangle in pixels, origin at the top left, y down.
struct Rect {
  float x = 0, y = 0, w = 0, h = 0;
  bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
  Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
};

}  // namespace engine
