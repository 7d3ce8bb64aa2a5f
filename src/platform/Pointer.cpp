#include "platform/Pointer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/Engine.h"
#include "platform/Inspect.h"

namespace engine {

void Camera::inspect(Inspector& out) const {
  out.field("fieldOfView", fieldOfView);
  out.field("clearColor", clearColor);
}
void Camera::awake() {}
void Camera::onDestroy() {}

Camera* Camera::main() {
  if (!Engine::hasCurrent()) return nullptr;
  for (auto* c : Engine::current().activeWithRole(kCameraRole))
    if (c->enabled()) return static_cast<Camera*>(c);
  return nullptr;
}

Mat4 Camera::view() const {
  // World to camera space, with the camera looking along +z; the flip of z
  // gives the right-handed space the projection expects.
  Mat4 world = transform().worldMatrix();
  // Drop scale from the camera's placement.
  Mat4 rigid = glm::translate(Mat4(1.0f), Vec3(world[3])) * glm::mat4_cast(transform().rotation());
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(rigid);
}

Mat4 Camera::projection(float aspect) const {
  return glm::perspective(glm::radians(fieldOfView), aspect, nearPlane, farPlane);
}

Mat4 Camera::viewProjection(Vec2 screen) const {
  float aspect = screen.y > 0 ? screen.x / screen.y : 1.0f;
  return projection(aspect) * view();
}

Ray Camera::screenPointToRay(Vec2 px, Vec2 screen) const {
  Mat4 inv = glm::inverse(viewProjection(screen));
  float nx = 2.0f * px.x / screen.x - 1.0f;
  float ny = 1.0f - 2.0f * px.y / screen.y;
  Vec4 a = inv * Vec4(nx, ny, -1.0f, 1.0f);
  Vec4 b = inv * Vec4(nx, ny, 1.0f, 1.0f);
  Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

bool Camera::worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const {
  Vec4 c = viewProjection(screen) * Vec4(world, 1.0f);
  if (c.w <= 1e-6f) return false;
  Vec3 ndc = Vec3(c) / c.w;
  out = {(ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y};
  return true;
}

void BoxCollider::inspect(Inspector& out) const {
  out.field("enabled", enabled());
  out.field("center", center);
  out.field("size", size);
}

float BoxCollider::raycast(const Ray& ray) const {
  Mat4 world = transform().worldMatrix();
  // Most boxes are nowhere near the ray: a sphere around the box that the ray
  // misses by a clear margin rules one out before the exact test's inverse.
  // All in squares, so no square roots: r*r bounds the sphere's radius squared
  // (by Cauchy-Schwarz, |M h| <= |h| |M|), and the margin stays well above rounding.
  {
    Vec3 c = Vec3(world * Vec4(center, 1.0f));
    Vec3 h = size * 0.5f;
    float rr = glm::dot(h, h) * (glm::dot(Vec3(world[0]), Vec3(world[0])) + glm::dot(Vec3(world[1]), Vec3(world[1])) +
                                 glm::dot(Vec3(world[2]), Vec3(world[2])));
    Vec3 oc = c - ray.origin;
    float along = glm::dot(oc, ray.direction) / glm::dot(ray.direction, ray.direction);
    Vec3 off = oc - ray.direction * along;
    float margin = 1e-4f * (1.0f + std::fabs(oc.x) + std::fabs(oc.y) + std::fabs(oc.z));
    float reach = std::sqrt(rr) * 1.001f + margin;
    float missSq = glm::dot(off, off);
    if (std::isfinite(reach) && std::isfinite(missSq) && missSq > reach * reach) return -1.0f;
  }
  // Slab test in the box's own space; the distance is measured back in world units.
  Mat4 toLocal = glm::inverse(world);
  Vec3 o = Vec3(toLocal * Vec4(ray.origin, 1.0f));
  Vec3 d = Vec3(toLocal * Vec4(ray.direction, 0.0f));
  Vec3 lo = center - size * 0.5f, hi = center + size * 0.5f;
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
      continue;
    }
    float t1 = (lo[i] - o[i]) / d[i], t2 = (hi[i] - o[i]) / d[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1.0f;
  }
  float t = tmin >= 0.0f ? tmin : tmax;
  if (t < 0.0f) return -1.0f;
  Vec3 hitWorld = Vec3(world * Vec4(o + d * t, 1.0f));
  return glm::length(hitWorld - ray.origin);
}

Rect BoxCollider::screenRect(const Camera& cam, Vec2 screen) const {
  Vec2 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
  for (int i = 0; i < 8; ++i) {
    Vec3 corner = center + size * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
    Vec2 p;
    if (!cam.worldToScreen(transform().transformPoint(corner), screen, p)) continue;
    mn = glm::min(mn, p);
    mx = glm::max(mx, p);
  }
  if (mn.x > mx.x) return {};
  return {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
}

BoxCollider* raycastColliders(Engine& engine, const Ray& ray) {
  BoxCollider* best = nullptr;
  float bestT = std::numeric_limits<float>::max();
  for (auto* comp : engine.activeWithRole(Component::kColliderRole)) {
    if (!comp->enabled()) continue;
    auto* c = static_cast<BoxCollider*>(comp);
    float t = c->raycast(ray);
    if (t >= 0.0f && t < bestT) {
      bestT = t;
      best = c;
    }
  }
  return best;
}

}  // namespace engine
