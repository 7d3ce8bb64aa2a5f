#include "engine/scene/Triangulate.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace engine {

namespace {

// Twice the signed area of (o, a, b): positive when it turns left.
float turn(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

float signedArea(const std::vector<Vec2>& p) {
  float a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
  return 0.5f * a;
}

// On or inside the counter-clockwise triangle (a, b, c).
bool inTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return turn(a, b, p) >= 0 && turn(b, c, p) >= 0 && turn(c, a, p) >= 0;
}

// Whether d lies inside the circle through the counter-clockwise (a, b, c)
// by more than rounding, so that the points of one hole's circle never flip
// back and forth.
bool inCircle(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  double ax = a.x - d.x, ay = a.y - d.y, bx = b.x - d.x, by = b.y - d.y, cx = c.x - d.x, cy = c.y - d.y;
  double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
               (cx * cx + cy * cy) * (ax * by - bx * ay);
  double size = std::max({std::fabs(ax), std::fabs(ay), std::fabs(bx), std::fabs(by), std::fabs(cx), std::fabs(cy)});
  return det > 1e-9 * size * size * size * size;
}

// Flips edges between triangles until no triangle's circle holds its
// neighbour's far corner (Lawson's flips). Edges on the outline or a hole
// have one triangle and stay. Ear clipping's long slivers across the face
// become short triangles between neighbouring holes, which also rasterize
// far cheaper.
void flipToDelaunay(const std::vector<Vec2>& pts, std::vector<uint32_t>& tris) {
  constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
  auto key = [](uint32_t a, uint32_t b) { return a < b ? (uint64_t(a) << 32 | b) : (uint64_t(b) << 32 | a); };
  struct Sides {
    std::array<uint32_t, 2> t{kNone, kNone};
    int count = 0;
  };
  std::unordered_map<uint64_t, Sides> edges;
  edges.reserve(tris.size() * 2);
  for (uint32_t t = 0; t < tris.size() / 3; ++t)
    for (int e = 0; e < 3; ++e) {
      Sides& s = edges[key(tris[t * 3 + e], tris[t * 3 + (e + 1) % 3])];
      if (s.count < 2) s.t[size_t(s.count)] = t;
      ++s.count;
    }
  std::vector<uint64_t> todo;
  for (auto& [k, s] : edges)
    if (s.count == 2) todo.push_back(k);
  auto swapSide = [&](uint64_t k, uint32_t from, uint32_t to) {
    auto it = edges.find(k);
    if (it == edges.end()) return;
    for (auto& t : it->second.t)
      if (t == from) t = to;
  };
  size_t budget = 20 * tris.size() + 100;  // flips always end; this only guards against rounding
  while (!todo.empty() && budget-- > 0) {
    uint64_t k = todo.back();
    todo.pop_back();
    auto it = edges.find(k);
    if (it == edges.end() || it->second.count != 2) continue;
    uint32_t t0 = it->second.t[0], t1 = it->second.t[1];
    uint32_t a = uint32_t(k >> 32), b = uint32_t(k & 0xffffffffu);
    // t0 = (x, y, c) and t1 = (y, x, d), both counter-clockwise.
    uint32_t* p0 = &tris[t0 * 3];
    int e0 = 0;
    while (e0 < 3 && !((p0[e0] == a && p0[(e0 + 1) % 3] == b) || (p0[e0] == b && p0[(e0 + 1) % 3] == a))) ++e0;
    if (e0 == 3) continue;
    uint32_t x = p0[e0], y = p0[(e0 + 1) % 3], c = p0[(e0 + 2) % 3];
    uint32_t* p1 = &tris[t1 * 3];
    uint32_t d = p1[0] != x && p1[0] != y ? p1[0] : p1[1] != x && p1[1] != y ? p1[1] : p1[2];
    if (d == c || edges.count(key(c, d)) || !inCircle(pts[x], pts[y], pts[c], pts[d])) continue;
    if (turn(pts[x], pts[d], pts[c]) <= 0 || turn(pts[d], pts[y], pts[c]) <= 0) continue;  // not convex
    p0[0] = x, p0[1] = d, p0[2] = c;
    p1[0] = d, p1[1] = y, p1[2] = c;
    edges.erase(it);
    Sides& diagonal = edges[key(c, d)];
    diagonal.t = {t0, t1};
    diagonal.count = 2;
    swapSide(key(x, d), t1, t0);
    swapSide(key(y, c), t0, t1);
    todo.insert(todo.end(), {key(x, d), key(d, y), key(y, c), key(c, x)});
  }
}

// The joined polygon, counter-clockwise, as point numbers (a bridge's two
// ends appear twice).
class Joiner {
 public:
  Joiner(const std::vector<Vec2>& points, std::vector<uint32_t> ring) : pts_(points), ring_(std::move(ring)) {}

  // Joins a clockwise hole whose rightmost point is hole[first].
  void join(const std::vector<uint32_t>& hole, size_t first) {
    Vec2 m = pts_[hole[first]];
    size_t n = ring_.size();
    // The nearest edge to the right of m that the interior lies left of.
    float bestX = std::numeric_limits<float>::max();
    size_t edge = n;
    for (size_t i = 0; i < n; ++i) {
      Vec2 a = pts_[ring_[i]], b = pts_[ring_[(i + 1) % n]];
      if (!(a.y <= m.y && b.y >= m.y) || a.y == b.y) continue;
      float x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (x >= m.x && x < bestX) bestX = x, edge = i;
    }
    if (edge == n) return;  // not inside the outline: left out
    size_t a0 = edge, b0 = (edge + 1) % n;
    Vec2 hit(bestX, m.y);
    size_t p = pts_[ring_[b0]] == hit ? b0 : pts_[ring_[a0]] == hit || pts_[ring_[a0]].x > pts_[ring_[b0]].x ? a0 : b0;
    Vec2 pp = pts_[ring_[p]];
    // A reflex corner inside (m, hit, p) would block the bridge: take the
    // one nearest the ray's direction instead.
    if (pp != hit) {
      Vec2 a = m, b = hit, c = pp;
      if (turn(a, b, c) < 0) std::swap(b, c);
      float bestCos = -2, bestDist = 0;
      for (size_t i = 0; i < n; ++i) {
        Vec2 v = pts_[ring_[i]];
        if (i == p || v == pp || !reflex(i) || !inTriangle(v, a, b, c)) continue;
        Vec2 d = v - m;
        float dist = glm::length(d), cosine = dist > 0 ? d.x / dist : -2;
        if (cosine > bestCos || (cosine == bestCos && dist < bestDist)) bestCos = cosine, bestDist = dist, p = i;
      }
    }
    // Of the places the chosen point appears, the one whose corner opens toward m.
    for (size_t i = 0; i < n; ++i)
      if (ring_[i] == ring_[p] && opensToward(i, m)) {
        p = i;
        break;
      }
    std::vector<uint32_t> joined;
    joined.reserve(n + hole.size() + 2);
    joined.insert(joined.end(), ring_.begin(), ring_.begin() + long(p) + 1);
    for (size_t k = 0; k <= hole.size(); ++k) joined.push_back(hole[(first + k) % hole.size()]);
    joined.push_back(ring_[p]);
    joined.insert(joined.end(), ring_.begin() + long(p) + 1, ring_.end());
    ring_ = std::move(joined);
  }

  std::vector<uint32_t> clipEars() const {
    std::vector<uint32_t> out;
    size_t n = ring_.size();
    if (n < 3) return out;
    std::vector<size_t> prev(n), next(n);
    std::vector<bool> alive(n, true);
    for (size_t i = 0; i < n; ++i) prev[i] = (i + n - 1) % n, next[i] = (i + 1) % n;
    auto at = [&](size_t i) { return pts_[ring_[i]]; };
    auto unlink = [&](size_t i) {
      next[prev[i]] = next[i];
      prev[next[i]] = prev[i];
      alive[i] = false;
    };
    // Only reflex corners can lie inside an ear, and clipping never makes a
    // corner reflex: a grid of the first ones finds those near a triangle.
    Vec2 lo = at(0), hi = at(0);
    for (size_t i = 0; i < n; ++i) lo = glm::min(lo, at(i)), hi = glm::max(hi, at(i));
    const int cells = std::max(1, int(std::sqrt(float(n)) * 0.5f));
    Vec2 cellSize = glm::max((hi - lo) / float(cells), Vec2(1e-12f));
    auto cellOf = [&](Vec2 p) {
      glm::ivec2 c((p - lo) / cellSize);
      return glm::clamp(c, glm::ivec2(0), glm::ivec2(cells - 1));
    };
    std::vector<std::vector<size_t>> grid(size_t(cells * cells));
    for (size_t i = 0; i < n; ++i)
      if (reflex(i)) {
        glm::ivec2 c = cellOf(at(i));
        grid[size_t(c.y * cells + c.x)].push_back(i);
      }
    auto isEar = [&](size_t i) {
      Vec2 a = at(prev[i]), b = at(i), c = at(next[i]);
      if (turn(a, b, c) <= 0) return false;
      glm::ivec2 c0 = cellOf(glm::min(a, glm::min(b, c))), c1 = cellOf(glm::max(a, glm::max(b, c)));
      for (int y = c0.y; y <= c1.y; ++y)
        for (int x = c0.x; x <= c1.x; ++x)
          for (size_t j : grid[size_t(y * cells + x)]) {
            if (!alive[j] || j == i || j == prev[i] || j == next[i]) continue;
            Vec2 p = at(j);
            if (p == a || p == b || p == c) continue;             // a bridge's other end
            if (turn(at(prev[j]), p, at(next[j])) > 0) continue;  // no longer reflex
            if (inTriangle(p, a, b, c)) return false;
          }
      return true;
    };
    size_t count = n, i = 0, tried = 0;
    while (count > 3) {
      if (isEar(i)) {
        out.insert(out.end(), {ring_[prev[i]], ring_[i], ring_[next[i]]});
        unlink(i);
        --count;
        i = prev[i];  // the neighbours may have become ears
        tried = 0;
        continue;
      }
      i = next[i];
      if (++tried <= count) continue;
      // No ear in a whole round: rounding has left a flat or folded corner.
      // Drop the flattest one without a triangle, so that the rest goes on.
      size_t flattest = i;
      float least = std::numeric_limits<float>::max();
      for (size_t k = 0, j = i; k < count; ++k, j = next[j]) {
        float t = std::fabs(turn(at(prev[j]), at(j), at(next[j])));
        if (t < least) least = t, flattest = j;
      }
      i = prev[flattest];
      unlink(flattest);
      --count;
      tried = 0;
    }
    if (turn(at(prev[i]), at(i), at(next[i])) > 0) out.insert(out.end(), {ring_[prev[i]], ring_[i], ring_[next[i]]});
    return out;
  }

 private:
  bool reflex(size_t i) const {
    size_t n = ring_.size();
    return turn(pts_[ring_[(i + n - 1) % n]], pts_[ring_[i]], pts_[ring_[(i + 1) % n]]) <= 0;
  }
  // Whether the direction toward m lies inside the polygon's corner at i.
  bool opensToward(size_t i, Vec2 m) const {
    size_t n = ring_.size();
    Vec2 a = pts_[ring_[(i + n - 1) % n]], v = pts_[ring_[i]], b = pts_[ring_[(i + 1) % n]];
    bool leftOfIn = turn(a, v, m) > 0, leftOfOut = turn(v, b, m) > 0;
    return reflex(i) ? (leftOfIn || leftOfOut) : (leftOfIn && leftOfOut);
  }

  const std::vector<Vec2>& pts_;
  std::vector<uint32_t> ring_;
};

}  // namespace

std::vector<uint32_t> triangulate(const std::vector<Vec2>& outline, const std::vector<std::vector<Vec2>>& holes) {
  if (outline.size() < 3) return {};
  std::vector<Vec2> points = outline;
  std::vector<uint32_t> ring(outline.size());
  for (uint32_t i = 0; i < ring.size(); ++i) ring[i] = i;
  if (signedArea(outline) < 0) std::reverse(ring.begin(), ring.end());

  struct Hole {
    std::vector<uint32_t> ring;
    size_t rightmost = 0;
  };
  std::vector<Hole> rings;
  for (const auto& h : holes) {
    if (h.size() < 3) {
      points.insert(points.end(), h.begin(), h.end());
      continue;
    }
    Hole hole;
    for (const auto& p : h) {
      hole.ring.push_back(uint32_t(points.size()));
      points.push_back(p);
    }
    if (signedArea(h) > 0) std::reverse(hole.ring.begin(), hole.ring.end());
    for (size_t k = 1; k < hole.ring.size(); ++k)
      if (points[hole.ring[k]].x > points[hole.ring[hole.rightmost]].x) hole.rightmost = k;
    rings.push_back(std::move(hole));
  }
  // Rightmost first: each bridge then runs to what is already joined.
  std::sort(rings.begin(), rings.end(), [&](const Hole& a, const Hole& b) {
    return points[a.ring[a.rightmost]].x > points[b.ring[b.rightmost]].x;
  });
  Joiner joiner(points, std::move(ring));
  for (const auto& h : rings) joiner.join(h.ring, h.rightmost);
  std::vector<uint32_t> tris = joiner.clipEars();
  flipToDelaunay(points, tris);
  return tris;
}

}  // namespace engine
