#include "engine/scene/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/scene/Camera.h"

namespace engine {

namespace {
// The ray in the local space of `parent` (world space for a root). Direction
// lengths carry the scale, so a ray parameter means the same point in every space.
void rayInto(const Object* parent, const Ray& ray, Vec3& o, Vec3& d) {
  if (!parent) {
    o = ray.origin;
    d = ray.direction;
    return;
  }
  Mat4 toLocal = glm::inverse(parent->transform.worldMatrix());
  o = Vec3(toLocal * Vec4(ray.origin, 1.0f));
  d = Vec3(toLocal * Vec4(ray.direction, 0.0f));
}
}  // namespace

void BoxCollider::inspect(Inspector& out) const {
  out.field("enabled", enabled());
  out.field("center", center);
  out.field("size", size);
}

float BoxCollider::raycast(const Ray& ray) const {
  Vec3 o, d;
  rayInto(object().parent(), ray, o, d);
  float t = raycastFromParent(o, d);
  return t < 0.0f ? -1.0f : t * glm::length(ray.direction);
}

float BoxCollider::raycastFromParent(Vec3 o, Vec3 d) const { return raycastFromParent(o, d, 1.0f / d); }

float BoxCollider::raycastFromParent(Vec3 o, Vec3 d, Vec3 invD) const {
  // Slab test in the box's own axes, with the box scaled rather than the ray
  // so that siblings share the ray's inverse direction. Bubbles are seldom
  // turned against their toy, so an unturned box skips the rotation.
  const Transform& tr = object().transform;  // inline: this runs for every collider
  o -= tr.localPosition;
  const Quat& q = tr.localRotation;
  if (q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
    glm::mat3 back = glm::inverse(glm::mat3_cast(q));
    o = back * o;
    d = back * d;
    invD = 1.0f / d;
  }
  Vec3 s = tr.localScale;
  Vec3 lo = (center - size * 0.5f) * s, hi = (center + size * 0.5f) * s;
  Vec3 tiny = 1e-12f * glm::abs(s);
  if (std::fabs(d.x) >= tiny.x && std::fabs(d.y) >= tiny.y && std::fabs(d.z) >= tiny.z) {
    // The usual case, without branches that a drag across many boxes would mispredict.
    Vec3 t1 = (lo - o) * invD, t2 = (hi - o) * invD;
    Vec3 near = glm::min(t1, t2), far = glm::max(t1, t2);
    float tn = std::max(std::max(near.x, near.y), near.z);
    float tf = std::min(std::min(far.x, far.y), far.z);
    if (tn > tf) return -1.0f;
    float t = tn >= 0.0f ? tn : tf;
    return t < 0.0f ? -1.0f : t;
  }
  float tmin = -std::numeric_limits<float>::infinity(), tmax = std::numeric_limits<float>::infinity();
  for (int i = 0; i < 3; ++i) {
    if (lo[i] > hi[i]) std::swap(lo[i], hi[i]);  // a mirrored box
    if (std::fabs(d[i]) < 1e-12f * std::fabs(s[i])) {
      if (o[i] < lo[i] || o[i] > hi[i]) return -1.0f;
      continue;
    }
    float t1 = (lo[i] - o[i]) * invD[i], t2 = (hi[i] - o[i]) * invD[i];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return -1.0f;
  }
  float t = tmin >= 0.0f ? tmin : tmax;
  return t < 0.0f ? -1.0f : t;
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
  float scale = glm::length(ray.direction);
  auto fc = engine.frameCache();
  // Siblings share their parent's space: the ray is brought into it once.
  const Object* space = nullptr;
  bool haveSpace = false;
  Vec3 o, d, invD;
  for (auto* listed : fc->colliders) {
    if (!fc->live(*listed)) continue;
    auto* c = static_cast<BoxCollider*>(listed);
    const Object* parent = c->object().parent();
    if (!haveSpace || parent != space) {
      rayInto(parent, ray, o, d);
      invD = 1.0f / d;
      space = parent;
      haveSpace = true;
    }
    float t = c->raycastFromParent(o, d, invD);
    if (t < 0.0f) continue;
    t *= scale;
    if (t < bestT) {
      bestT = t;
      best = c;
    }
  }
  return best;
}

}  // namespace engine
