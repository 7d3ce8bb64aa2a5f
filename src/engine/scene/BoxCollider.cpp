#include "engine/scene/BoxCollider.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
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

namespace {
const FieldTable<BoxCollider> fieldTable = {
    {"enabled", [](const BoxCollider& c) { return Inspector::toJson(c.enabled()); }},
    {"center", &BoxCollider::center},
    {"size", &BoxCollider::size},
};
}  // namespace

void BoxCollider::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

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

// The boxes of the frame's colliders as flat arrays, each in its parent's
// space, with what they were made from. A frame compares each collider with
// what its entry was made from (a few loads and compares) and makes again
// only the entries that changed; the ray is then tested against the arrays
// alone, without reaching into the objects.
struct ColliderPlan {
  struct Made {
    float placement[10];  // local position, rotation and scale
    float box[6];         // centre and size
    bool enabled = false;
  };
  struct Run {
    const Object* parent = nullptr;
    uint32_t first = 0, end = 0;
  };
  std::vector<Made> made;
  std::vector<float> loX, loY, loZ, hiX, hiY, hiZ;
  // 0: tested from the arrays; 1: disabled; 2: turned against its parent
  // (tested by the collider itself).
  std::vector<uint8_t> kind;
  std::vector<Run> runs;
  size_t turned = 0;
};

namespace {

static_assert(sizeof(Transform::localPosition) + sizeof(Transform::localRotation) + sizeof(Transform::localScale) ==
              sizeof(float) * 10);
static_assert(sizeof(BoxCollider::center) + sizeof(BoxCollider::size) == sizeof(float) * 6);

void remake(ColliderPlan& plan, size_t i, const BoxCollider& c) {
  const Transform& tr = c.object().transform;
  ColliderPlan::Made& m = plan.made[i];
  std::memcpy(m.placement, &tr.localPosition, sizeof(m.placement));
  std::memcpy(m.box, &c.center, sizeof(m.box));
  m.enabled = c.enabled();
  const uint8_t before = plan.kind[i];
  const Quat& q = tr.localRotation;
  uint8_t kind = !m.enabled ? 1 : (q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) ? 2 : 0;
  plan.turned += size_t(kind == 2) - size_t(before == 2);
  plan.kind[i] = kind;
  Vec3 a = (c.center - c.size * 0.5f) * tr.localScale + tr.localPosition;
  Vec3 b = (c.center + c.size * 0.5f) * tr.localScale + tr.localPosition;
  Vec3 lo = glm::min(a, b), hi = glm::max(a, b);  // a mirrored box too
  plan.loX[i] = lo.x;
  plan.loY[i] = lo.y;
  plan.loZ[i] = lo.z;
  plan.hiX[i] = hi.x;
  plan.hiY[i] = hi.y;
  plan.hiZ[i] = hi.z;
}

bool unchanged(const ColliderPlan::Made& m, const BoxCollider& c) {
  return m.enabled == c.enabled() &&
         std::memcmp(m.placement, &c.object().transform.localPosition, sizeof(m.placement)) == 0 &&
         std::memcmp(m.box, &c.center, sizeof(m.box)) == 0;
}

// The frame lists keep colliders by their role; each is a BoxCollider.
const BoxCollider& colliderAt(const FrameCache& fc, size_t i) {
  return *static_cast<const BoxCollider*>(fc.colliders[i]);
}

ColliderPlan& planOf(FrameCache& fc) {
  if (!fc.colliderPlan) {
    auto plan = std::make_shared<ColliderPlan>();
    const size_t n = fc.colliders.size();
    plan->made.resize(n);
    for (auto* v : {&plan->loX, &plan->loY, &plan->loZ, &plan->hiX, &plan->hiY, &plan->hiZ}) v->resize(n);
    plan->kind.assign(n, 1);
    for (size_t i = 0; i < n; ++i) {
      const Object* parent = colliderAt(fc, i).object().parent();
      if (plan->runs.empty() || plan->runs.back().parent != parent)
        plan->runs.push_back({parent, uint32_t(i), uint32_t(i)});
      plan->runs.back().end = uint32_t(i + 1);
      remake(*plan, i, colliderAt(fc, i));
    }
    fc.colliderPlan = std::move(plan);
    return *fc.colliderPlan;
  }
  ColliderPlan& plan = *fc.colliderPlan;
  for (size_t i = 0; i < fc.colliders.size(); ++i)
    if (!unchanged(plan.made[i], colliderAt(fc, i))) remake(plan, i, colliderAt(fc, i));
  return plan;
}

}  // namespace

BoxCollider* raycastColliders(Engine& engine, const Ray& ray) {
  auto fc = engine.frameCache();  // built for the hierarchy as it is: live means enabled
  ColliderPlan& plan = planOf(*fc);
  // The nearest hit; of equal ones the first in scene order.
  float bestT = std::numeric_limits<float>::max();
  size_t best = SIZE_MAX;
  auto offer = [&](float t, size_t i) {
    if (t >= 0.0f && (t < bestT || (t == bestT && i < best))) {
      bestT = t;
      best = i;
    }
  };
  for (const ColliderPlan::Run& run : plan.runs) {
    Vec3 o, d;
    rayInto(run.parent, ray, o, d);
    const Vec3 invD = 1.0f / d;
    // A ray along (or all but along) an axis plane needs the careful test of each box.
    const float tiny = 1e-6f * glm::length(d);
    const bool plain = std::fabs(d.x) >= tiny && std::fabs(d.y) >= tiny && std::fabs(d.z) >= tiny;
    if (plain) {
      const float* lx = plan.loX.data();
      const float* ly = plan.loY.data();
      const float* lz = plan.loZ.data();
      const float* hx = plan.hiX.data();
      const float* hy = plan.hiY.data();
      const float* hz = plan.hiZ.data();
      const uint8_t* kind = plan.kind.data();
      for (uint32_t i = run.first; i < run.end; ++i) {
        float ax = (lx[i] - o.x) * invD.x, bx = (hx[i] - o.x) * invD.x;
        float ay = (ly[i] - o.y) * invD.y, by = (hy[i] - o.y) * invD.y;
        float az = (lz[i] - o.z) * invD.z, bz = (hz[i] - o.z) * invD.z;
        float tn = std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::min(az, bz));
        float tf = std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::max(az, bz));
        float t = tn >= 0.0f ? tn : tf;
        if (kind[i] == 0 && tn <= tf && t >= 0.0f && t < bestT) {
          bestT = t;
          best = i;
        }
      }
    }
    if (!plain || plan.turned > 0) {
      for (uint32_t i = run.first; i < run.end; ++i) {
        if (plan.kind[i] == 1 || (plain && plan.kind[i] == 0)) continue;
        offer(colliderAt(*fc, i).raycastFromParent(o, d, invD), i);
      }
    }
  }
  return best == SIZE_MAX ? nullptr : static_cast<BoxCollider*>(fc->colliders[best]);
}

}  // namespace engine
