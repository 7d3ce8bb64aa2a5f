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
    {"center", [](const BoxCollider& c) { return Inspector::toJson(c.center()); }},
    {"size", [](const BoxCollider& c) { return Inspector::toJson(c.size()); }},
};
}  // namespace

void BoxCollider::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

void BoxCollider::setCenter(Vec3 c) {
  center_ = c;
  ++detail::colliderMovesValue;
}

void BoxCollider::setSize(Vec3 s) {
  size_ = s;
  ++detail::colliderMovesValue;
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
  o -= tr.localPosition();
  const Quat& q = tr.localRotation();
  if (q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
    glm::mat3 back = glm::inverse(glm::mat3_cast(q));
    o = back * o;
    d = back * d;
    invD = 1.0f / d;
  }
  Vec3 s = tr.localScale();
  Vec3 lo = (center_ - size_ * 0.5f) * s, hi = (center_ + size_ * 0.5f) * s;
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
    Vec3 corner = center_ + size_ * 0.5f * Vec3(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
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
  // A grid over a large run's boxes on the two axes they spread along (a
  // toy's plane): a ray is tested only against the boxes of the cells its
  // stretch through the run's bounds crosses.
  struct Grid {
    bool made = false;
    int u = 0, v = 1;  // the axes of the grid
    int cols = 0, rows = 0;
    float lo[3] = {}, hi[3] = {};  // the bounds of the run's boxes
    float cellU = 1, cellV = 1;
    std::vector<uint32_t> start;  // cell c's boxes: items[start[c] .. start[c + 1])
    std::vector<uint32_t> items;
  };
  struct Run {
    const Object* parent = nullptr;
    uint32_t first = 0, end = 0;
    Grid grid;
    // The inverse of the parent's world matrix, and the parent's
    // writesUpward() it was made at (the plan's hierarchy is fixed).
    bool toLocalMade = false;
    uint64_t parentWrites = 0;
    Mat4 toLocal{1.0f};
  };
  std::vector<Made> made;
  std::vector<float> loX, loY, loZ, hiX, hiY, hiZ;
  // 0: tested from the arrays; 1: disabled; 2: turned against its parent
  // (tested by the collider itself).
  std::vector<uint8_t> kind;
  std::vector<Run> runs;
  std::vector<uint32_t> runOf;  // each entry's run
  size_t turned = 0;
  // colliderMoves() when the entries were last checked.
  uint64_t movesAt = 0;
};

namespace {

void copyPlacement(float (&to)[10], const Transform& tr) {
  std::memcpy(to, &tr.localPosition(), sizeof(float) * 3);
  std::memcpy(to + 3, &tr.localRotation(), sizeof(float) * 4);
  std::memcpy(to + 7, &tr.localScale(), sizeof(float) * 3);
}

void copyBox(float (&to)[6], const BoxCollider& c) {
  std::memcpy(to, &c.center(), sizeof(float) * 3);
  std::memcpy(to + 3, &c.size(), sizeof(float) * 3);
}

void remake(ColliderPlan& plan, size_t i, const BoxCollider& c) {
  const Transform& tr = c.object().transform;
  ColliderPlan::Made& m = plan.made[i];
  copyPlacement(m.placement, tr);
  copyBox(m.box, c);
  m.enabled = c.enabled();
  const uint8_t before = plan.kind[i];
  const Quat& q = tr.localRotation();
  uint8_t kind = !m.enabled ? 1 : (q.w != 1.0f || q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) ? 2 : 0;
  plan.turned += size_t(kind == 2) - size_t(before == 2);
  plan.kind[i] = kind;
  Vec3 a = (c.center() - c.size() * 0.5f) * tr.localScale() + tr.localPosition();
  Vec3 b = (c.center() + c.size() * 0.5f) * tr.localScale() + tr.localPosition();
  Vec3 lo = glm::min(a, b), hi = glm::max(a, b);  // a mirrored box too
  plan.loX[i] = lo.x;
  plan.loY[i] = lo.y;
  plan.loZ[i] = lo.z;
  plan.hiX[i] = hi.x;
  plan.hiY[i] = hi.y;
  plan.hiZ[i] = hi.z;
}

bool unchanged(const ColliderPlan::Made& m, const BoxCollider& c) {
  if (m.enabled != c.enabled()) return false;
  float placement[10], box[6];
  copyPlacement(placement, c.object().transform);
  copyBox(box, c);
  return std::memcmp(m.placement, placement, sizeof(placement)) == 0 && std::memcmp(m.box, box, sizeof(box)) == 0;
}

// The frame lists keep colliders by their role; each is a BoxCollider.
const BoxCollider& colliderAt(const FrameCache& fc, size_t i) {
  return *static_cast<const BoxCollider*>(fc.colliders[i]);
}

// Runs smaller than this are tested box by box.
constexpr uint32_t kGridFrom = 32;

void makeGrid(const ColliderPlan& plan, ColliderPlan::Run& run) {
  ColliderPlan::Grid& g = run.grid;
  g.made = true;
  g.items.clear();
  const std::vector<float>* los[3] = {&plan.loX, &plan.loY, &plan.loZ};
  const std::vector<float>* his[3] = {&plan.hiX, &plan.hiY, &plan.hiZ};
  for (int a = 0; a < 3; ++a) {
    g.lo[a] = std::numeric_limits<float>::max();
    g.hi[a] = std::numeric_limits<float>::lowest();
  }
  uint32_t boxes = 0;
  for (uint32_t i = run.first; i < run.end; ++i) {
    if (plan.kind[i] != 0) continue;
    ++boxes;
    for (int a = 0; a < 3; ++a) {
      g.lo[a] = std::min(g.lo[a], (*los[a])[i]);
      g.hi[a] = std::max(g.hi[a], (*his[a])[i]);
    }
  }
  if (boxes == 0) {
    g.cols = g.rows = 0;
    return;
  }
  // The two widest axes; cells about as many as boxes, square-ish.
  float ext[3];
  for (int a = 0; a < 3; ++a) ext[a] = std::max(g.hi[a] - g.lo[a], 1e-6f);
  int thin = ext[0] <= ext[1] && ext[0] <= ext[2] ? 0 : ext[1] <= ext[2] ? 1 : 2;
  g.u = thin == 0 ? 1 : 0;
  g.v = thin == 2 ? 1 : 2;
  const float cell = std::sqrt(ext[g.u] * ext[g.v] / float(boxes));
  g.cols = std::clamp(int(ext[g.u] / cell) + 1, 1, 256);
  g.rows = std::clamp(int(ext[g.v] / cell) + 1, 1, 256);
  g.cellU = ext[g.u] / float(g.cols);
  g.cellV = ext[g.v] / float(g.rows);
  auto cellsOf = [&](uint32_t i, int& c0, int& c1, int& r0, int& r1) {
    c0 = std::clamp(int(((*los[g.u])[i] - g.lo[g.u]) / g.cellU), 0, g.cols - 1);
    c1 = std::clamp(int(((*his[g.u])[i] - g.lo[g.u]) / g.cellU), 0, g.cols - 1);
    r0 = std::clamp(int(((*los[g.v])[i] - g.lo[g.v]) / g.cellV), 0, g.rows - 1);
    r1 = std::clamp(int(((*his[g.v])[i] - g.lo[g.v]) / g.cellV), 0, g.rows - 1);
  };
  g.start.assign(size_t(g.cols) * g.rows + 1, 0);
  for (uint32_t i = run.first; i < run.end; ++i) {
    if (plan.kind[i] != 0) continue;
    int c0, c1, r0, r1;
    cellsOf(i, c0, c1, r0, r1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) ++g.start[size_t(r) * g.cols + c + 1];
  }
  for (size_t c = 1; c < g.start.size(); ++c) g.start[c] += g.start[c - 1];
  g.items.resize(g.start.back());
  std::vector<uint32_t> fill(g.start.begin(), g.start.end() - 1);
  for (uint32_t i = run.first; i < run.end; ++i) {
    if (plan.kind[i] != 0) continue;
    int c0, c1, r0, r1;
    cellsOf(i, c0, c1, r0, r1);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) g.items[fill[size_t(r) * g.cols + c]++] = i;
  }
}

ColliderPlan& planOf(FrameCache& fc) {
  if (!fc.colliderPlan) {
    auto plan = std::make_shared<ColliderPlan>();
    const size_t n = fc.colliders.size();
    plan->made.resize(n);
    for (auto* v : {&plan->loX, &plan->loY, &plan->loZ, &plan->hiX, &plan->hiY, &plan->hiZ}) v->resize(n);
    plan->kind.assign(n, 1);
    plan->runOf.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const Object* parent = colliderAt(fc, i).object().parent();
      if (plan->runs.empty() || plan->runs.back().parent != parent)
        plan->runs.push_back({parent, uint32_t(i), uint32_t(i), {}});
      plan->runs.back().end = uint32_t(i + 1);
      plan->runOf[i] = uint32_t(plan->runs.size() - 1);
      remake(*plan, i, colliderAt(fc, i));
    }
    plan->movesAt = colliderMoves();
    fc.colliderPlan = std::move(plan);
    return *fc.colliderPlan;
  }
  ColliderPlan& plan = *fc.colliderPlan;
  // No collider's placement or box written, and none enabled or disabled,
  // since the last look: every entry still holds.
  if (plan.movesAt == colliderMoves()) return plan;
  plan.movesAt = colliderMoves();
  for (size_t i = 0; i < fc.colliders.size(); ++i)
    if (!unchanged(plan.made[i], colliderAt(fc, i))) {
      remake(plan, i, colliderAt(fc, i));
      plan.runs[plan.runOf[i]].grid.made = false;  // made again at its next use
    }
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
  for (ColliderPlan::Run& run : plan.runs) {
    Vec3 o = ray.origin, d = ray.direction;
    if (run.parent) {
      const uint64_t writes = run.parent->transform.writesUpward();
      if (!run.toLocalMade || run.parentWrites != writes) {
        run.toLocal = glm::inverse(run.parent->transform.worldMatrix());
        run.parentWrites = writes;
        run.toLocalMade = true;
      }
      o = Vec3(run.toLocal * Vec4(ray.origin, 1.0f));
      d = Vec3(run.toLocal * Vec4(ray.direction, 0.0f));
    }
    const Vec3 invD = 1.0f / d;
    // A ray along (or all but along) an axis plane needs the careful test of each box.
    const float tiny = 1e-6f * glm::length(d);
    const bool plain = std::fabs(d.x) >= tiny && std::fabs(d.y) >= tiny && std::fabs(d.z) >= tiny;
    if (plain && run.end - run.first >= kGridFrom) {
      if (!run.grid.made) makeGrid(plan, run);
      const ColliderPlan::Grid& g = run.grid;
      if (g.cols > 0) {
        // Where the ray is inside the run's bounds (from its start on).
        float t0 = 0.0f, t1 = std::numeric_limits<float>::max();
        const float oa[3] = {o.x, o.y, o.z}, ia[3] = {invD.x, invD.y, invD.z}, da[3] = {d.x, d.y, d.z};
        for (int a = 0; a < 3; ++a) {
          float n = (g.lo[a] - oa[a]) * ia[a], f = (g.hi[a] - oa[a]) * ia[a];
          t0 = std::max(t0, std::min(n, f));
          t1 = std::min(t1, std::max(n, f));
        }
        if (t0 <= t1) {
          const float u0 = oa[g.u] + da[g.u] * t0, u1 = oa[g.u] + da[g.u] * t1;
          const float v0 = oa[g.v] + da[g.v] * t0, v1 = oa[g.v] + da[g.v] * t1;
          // Every box is in each cell its bounds reach, and a hit lies both in
          // its box and on this stretch, so the cells the stretch reaches hold
          // every box it can hit; a twentieth of a cell either side (and more
          // for far-off coordinates) covers the rounding of the two.
          const float su = 0.05f * g.cellU + 1e-5f * (std::fabs(u0) + std::fabs(u1));
          const float sv = 0.05f * g.cellV + 1e-5f * (std::fabs(v0) + std::fabs(v1));
          const int c0 = std::clamp(int((std::min(u0, u1) - su - g.lo[g.u]) / g.cellU), 0, g.cols - 1);
          const int c1 = std::clamp(int((std::max(u0, u1) + su - g.lo[g.u]) / g.cellU), 0, g.cols - 1);
          const int r0 = std::clamp(int((std::min(v0, v1) - sv - g.lo[g.v]) / g.cellV), 0, g.rows - 1);
          const int r1 = std::clamp(int((std::max(v0, v1) + sv - g.lo[g.v]) / g.cellV), 0, g.rows - 1);
          for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) {
              const size_t cell = size_t(r) * g.cols + c;
              for (uint32_t k = g.start[cell]; k < g.start[cell + 1]; ++k) {
                const uint32_t i = g.items[k];
                float ax = (plan.loX[i] - o.x) * invD.x, bx = (plan.hiX[i] - o.x) * invD.x;
                float ay = (plan.loY[i] - o.y) * invD.y, by = (plan.hiY[i] - o.y) * invD.y;
                float az = (plan.loZ[i] - o.z) * invD.z, bz = (plan.hiZ[i] - o.z) * invD.z;
                float tn = std::max(std::max(std::min(ax, bx), std::min(ay, by)), std::min(az, bz));
                float tf = std::min(std::min(std::max(ax, bx), std::max(ay, by)), std::max(az, bz));
                if (tn <= tf) offer(tn >= 0.0f ? tn : tf, i);
              }
            }
        }
      }
    } else if (plain) {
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
