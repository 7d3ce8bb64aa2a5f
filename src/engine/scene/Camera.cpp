/*
 * Turns the camera's placement and lens into view and projection matrices, and maps points between
 * world and screen. Both directions go through viewProjection, so a cast ray and a projected point
 * agree for the same screen size.
 */
#include "engine/scene/Camera.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"

namespace engine {

namespace {
const FieldTable<Camera> fieldTable = {
    {"fieldOfView", &Camera::fieldOfView},
    {"clearColor", &Camera::clearColor},
};
}  // namespace

void Camera::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }
void Camera::awake() {}
void Camera::onDestroy() {}

Camera* Camera::main() { return Engine::hasCurrent() ? static_cast<Camera*>(Engine::current().mainCamera()) : nullptr; }

Mat4 Camera::view() const {
  // World to camera space, with the camera looking along +z; the flip of z
  // gives the right-handed space the projection expects.
  Mat4 world = transform().worldMatrix();
  // Drop scale from the camera's placement.
  Mat4 rigid = glm::translate(Mat4(1.0f), Vec3(world[3])) * glm::mat4_cast(transform().rotation());
  // The flip applies last, so a point 5 units ahead of the camera ends up at z = -5.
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
  RayBasis& basis = rayBasis_;
  const uint64_t hierarchy = hierarchyVersion(), writes = transform().writesUpward();
  // Everything viewProjection depends on must be compared here, or rays would keep using an
  // outdated inverse.
  if (!basis.made || basis.hierarchy != hierarchy || basis.writes != writes || basis.fieldOfView != fieldOfView ||
      basis.nearPlane != nearPlane || basis.farPlane != farPlane || basis.screen != screen) {
    basis = {true, hierarchy, writes, fieldOfView, nearPlane, farPlane, screen, glm::inverse(viewProjection(screen))};
  }
  const Mat4& inv = basis.inverse;
  float nx = 2.0f * px.x / screen.x - 1.0f;
  // Pixel y grows downward but ny grows upward: on an 800 by 600 screen, pixel (400, 150) gives nx
  // 0 and ny 0.5.
  float ny = 1.0f - 2.0f * px.y / screen.y;
  Vec4 a = inv * Vec4(nx, ny, -1.0f, 1.0f);
  Vec4 b = inv * Vec4(nx, ny, 1.0f, 1.0f);
  Vec3 pa = Vec3(a) / a.w, pb = Vec3(b) / b.w;
  return {pa, glm::normalize(pb - pa)};
}

bool Camera::worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const {
  Vec4 c = viewProjection(screen) * Vec4(world, 1.0f);
  // Here w is the distance ahead along the view axis; points level with the camera fail too,
  // leaving out unchanged.
  if (c.w <= 1e-6f) return false;
  Vec3 ndc = Vec3(c) / c.w;
  out = {(ndc.x + 1.0f) * 0.5f * screen.x, (1.0f - ndc.y) * 0.5f * screen.y};
  return true;
}

}  // namespace engine
