/*
 * Turns paths of lines and curves into closed polygons, then measures, tests, reshapes and fills
 * those polygons. A Path only records pieces; flatten cuts them into points, and the free
 * functions work on the resulting list, whose last point joins back to its first. Walk gives
 * roundCorners positions by length along the edge, while latticeInside and ringsInside share
 * clearOfEdge to decide which candidate points to keep. Nothing is cached between calls, so each
 * function reads the polygon afresh and returns a new result.
 */
#include "engine/scene/Outline.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;

// Positive when b points counter-clockwise of a (y up), negative when clockwise, zero when they
// are parallel; the winding and turn tests below rest on this sign.
float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

Vec2 rotate(Vec2 v, float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Projects q onto the line through a and b and clamps the foot to the segment, so beyond an end
// the distance is to that end. A segment of no length measures to a.
float segmentDistance(Vec2 q, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  float t = len2 > 0 ? std::clamp(glm::dot(q - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(q - (a + t * ab));
}

// Whether segments ab and cd share any point.
bool segmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
    return false;
  float d1 = cross(b - a, c - a), d2 = cross(b - a, d - a), d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
  // A proper crossing needs the ends of each segment strictly on opposite sides of the other.
  // Touching ends and overlaps in a line give a zero, and are settled by the onSegment tests
  // below.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](Vec2 p, Vec2 q, Vec2 r) {  // r on pq, given the three are in a line
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  return (d1 == 0 && onSegment(a, b, c)) || (d2 == 0 && onSegment(a, b, d)) || (d3 == 0 && onSegment(c, d, a)) ||
         (d4 == 0 && onSegment(c, d, b));
}

// How many straight pieces keep a curve whose second derivative is at most
// `bend` within `tolerance` of them.
int piecesFor(float bend, float tolerance) {
  // A chord over 1/n of the parameter range strays at most bend / (8 n^2) from the curve, solved
  // here for n. Bend 400 with tolerance 0.5 gives sqrt(400 / 4) = 10 pieces. The cap of 256 wins
  // over the tolerance on very large curves.
  return std::clamp(int(std::ceil(std::sqrt(bend / (8.0f * std::max(1e-4f, tolerance))))), 1, 256);
}

// Arc length along a closed polygon: where each vertex lies, and the point
// and direction at any length.
struct Walk {
  // Held by reference, so the polygon must outlive the Walk and keep its points unchanged, or the
  // lengths in `at` no longer match.
  const Polygon& p;
  std::vector<float> at;  // at[i]: length from p[0] to p[i]; at[n] the whole
  explicit Walk(const Polygon& poly) : p(poly), at(poly.size() + 1, 0.0f) {
    for (size_t i = 0; i < p.size(); ++i) at[i + 1] = at[i] + glm::length(p[(i + 1) % p.size()] - p[i]);
  }
  float total() const { return at.back(); }
  float wrap(float s) const {
    float l = total();
    // fmod keeps the sign of s, so a negative remainder is lifted by one lap: with a total of 10,
    // -3 becomes 7. The total must be above zero.
    s = std::fmod(s, l);
    return s < 0 ? s + l : s;
  }
  // The edge holding length s (already wrapped).
  size_t edgeAt(float s) const {
    // upper_bound finds the first vertex beyond s, and the edge starts one before it. At a vertex
    // exactly this picks the edge leaving it, passing over edges of no length; the min covers s
    // rounded up to the total.
    size_t i = size_t(std::upper_bound(at.begin(), at.end(), s) - at.begin());
    return std::min(p.size() - 1, i == 0 ? 0 : i - 1);
  }
  Vec2 point(float s) const {
    s = wrap(s);
    size_t i = edgeAt(s);
    float len = at[i + 1] - at[i];
    return glm::mix(p[i], p[(i + 1) % p.size()], len > 0 ? (s - at[i]) / len : 0.0f);
  }
  Vec2 direction(float s) const {
    size_t i = edgeAt(wrap(s));
    Vec2 d = p[(i + 1) % p.size()] - p[i];
    float len = glm::length(d);
    return len > 0 ? d / len : Vec2(1, 0);
  }
};

}  // namespace

Path& Path::lineTo(Vec2 p) {
  pieces_.push_back({Kind::Line, at_, {}, {}, p});
  at_ = p;
  return *this;
}

Path& Path::quadTo(Vec2 control, Vec2 p) {
  pieces_.push_back({Kind::Quad, at_, control, {}, p});
  at_ = p;
  return *this;
}

Path& Path::cubicTo(Vec2 control1, Vec2 control2, Vec2 p) {
  pieces_.push_back({Kind::Cubic, at_, control1, control2, p});
  at_ = p;
  return *this;
}

Path& Path::arcAround(Vec2 centre, float degrees) {
  // The radius is simply the distance from the current point to the centre. From (1, 0) around (0,
  // 0), 90 degrees ends at (0, 1).
  float sweep = degrees * kPi / 180.0f;
  Vec2 end = centre + rotate(at_ - centre, sweep);
  pieces_.push_back({Kind::Arc, at_, centre, {sweep, 0}, end});
  at_ = end;
  return *this;
}

Polygon Path::flatten(float tolerance) const {
  Polygon out;
  auto add = [&](Vec2 p) {
    if (out.empty() || glm::length(p - out.back()) > 1e-4f) out.push_back(p);
  };
  add(start_);
  std::vector<Piece> all = pieces_;
  // Works on a copy of the pieces so the closing line can be added without changing the path; a
  // path already back at its start gets none.
  if (glm::length(at_ - start_) > 1e-4f) all.push_back({Kind::Line, at_, {}, {}, start_});
  for (const Piece& pc : all) {
    switch (pc.kind) {
      case Kind::Line:
        add(pc.to);
        break;
      case Kind::Quad: {
        // A quadratic's second derivative is the same all along it, twice (from - 2 c1 + to), so
        // this bend is exact.
        int n = piecesFor(2.0f * glm::length(pc.from - 2.0f * pc.c1 + pc.to), tolerance);
        for (int k = 1; k <= n; ++k) {
          float t = float(k) / float(n), u = 1 - t;
          add(u * u * pc.from + 2 * u * t * pc.c1 + t * t * pc.to);
        }
        break;
      }
      case Kind::Cubic: {
        // A cubic's second derivative runs linearly between these two end values, so its greatest
        // length is at one of the ends.
        float bend =
            6.0f * std::max(glm::length(pc.from - 2.0f * pc.c1 + pc.c2), glm::length(pc.c1 - 2.0f * pc.c2 + pc.to));
        int n = piecesFor(bend, tolerance);
        for (int k = 1; k <= n; ++k) {
          float t = float(k) / float(n), u = 1 - t;
          add(u * u * u * pc.from + 3 * u * u * t * pc.c1 + 3 * u * t * t * pc.c2 + t * t * t * pc.to);
        }
        break;
      }
      case Kind::Arc: {
        float r = glm::length(pc.from - pc.c1), sweep = pc.c2.x;
        // A chord spanning the angle `step` strays r (1 - cos(step / 2)) from the arc; setting
        // that to the tolerance gives the step. With r = 10 and tolerance 0.5 it is about 0.635
        // radians, so a full circle takes 10 pieces. Below the tolerance the acos could leave its
        // range, hence the fixed quarter turn.
        float step = r > tolerance ? 2.0f * std::acos(1.0f - tolerance / r) : kPi / 2;
        int n = std::clamp(int(std::ceil(std::fabs(sweep) / std::max(1e-3f, step))), 1, 512);
        // Each point is turned from the arc's start rather than from the point before, so rounding
        // does not build up along the arc.
        for (int k = 1; k <= n; ++k) add(pc.c1 + rotate(pc.from - pc.c1, sweep * float(k) / float(n)));
        break;
      }
    }
  }
  while (out.size() > 1 && glm::length(out.back() - out.front()) <= 1e-4f) out.pop_back();
  return out;
}

// The shoelace sum, with j trailing i by one so the closing edge is counted first. The unit square
// taken counter-clockwise sums to 2 and returns 1; an empty polygon returns 0.
float polygonArea(const Polygon& p) {
  float a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += cross(p[j], p[i]);
  return 0.5f * a;
}

bool contains(const Polygon& p, Vec2 q) {
  bool in = false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    Vec2 a = p[j], b = p[i];
    // Counts edges crossed by a ray from q toward +x. Comparing with > at both ends counts a
    // vertex shared by two edges on one side only, and leaves out level edges, so the division
    // never has a zero divisor.
    if ((a.y > q.y) != (b.y > q.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y)) in = !in;
  }
  return in;
}

float distanceToEdge(const Polygon& p, Vec2 q) {
  float best = std::numeric_limits<float>::max();
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    Vec2 a = p[j], b = p[i];
    // An edge whose box lies further than the best so far cannot be nearer.
    if (q.x < std::min(a.x, b.x) - best || q.x > std::max(a.x, b.x) + best || q.y < std::min(a.y, b.y) - best ||
        q.y > std::max(a.y, b.y) + best)
      continue;
    best = std::min(best, segmentDistance(q, a, b));
  }
  return best;
}

bool selfIntersects(const Polygon& p) {
  const size_t n = p.size();
  // The signed area also cancels to zero for a figure of eight with equal lobes, which does cross
  // itself.
  if (n < 3 || std::fabs(polygonArea(p)) <= 0.0f) return true;
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = p[i], b = p[(i + 1) % n];
    if (a == b) return true;
    // An edge that turns straight back over the one before it.
    Vec2 before = p[(i + n - 1) % n];
    // Neighbouring edges share a point, so segmentsMeet would be true for them at every corner.
    // They are tested here for folding back instead, and the loop below starts two edges on.
    if (cross(a - before, b - a) == 0 && glm::dot(a - before, b - a) < 0) return true;
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;  // they share p[0]
      if (segmentsMeet(a, b, p[j], p[(j + 1) % n])) return true;
    }
  }
  return false;
}

Polygon roundCorners(const Polygon& p, float radius, float minTurnDegrees, float tolerance) {
  const size_t n = p.size();
  if (n < 3 || radius <= 0) return p;
  struct Corner {
    size_t i;
    float turn, s, t;
  };
  std::vector<Corner> corners;
  Walk walk(p);
  // The threshold lets the small turns along an already flattened curve pass as part of the path,
  // so only real corners are cut.
  const float minTurn = minTurnDegrees * kPi / 180.0f;
  for (size_t i = 0; i < n; ++i) {
    Vec2 in = p[i] - p[(i + n - 1) % n], out = p[(i + 1) % n] - p[i];
    float turn = std::fabs(std::atan2(cross(in, out), glm::dot(in, out)));
    if (turn > minTurn) corners.push_back({i, turn, walk.at[i], 0});
  }
  if (corners.empty()) return p;
  const float total = walk.total();
  for (size_t k = 0; k < corners.size(); ++k) {
    Corner& c = corners[k];
    // Half the way to each neighbouring corner at most, so fillets never overlap.
    float before = corners.size() == 1 ? total : walk.wrap(c.s - corners[(k + corners.size() - 1) % corners.size()].s);
    float after = corners.size() == 1 ? total : walk.wrap(corners[(k + 1) % corners.size()].s - c.s);
    // A circle of this radius touches both sides radius * tan(turn / 2) from the corner. On a
    // square of side 10, radius 2 cuts 2 from each side, while radius 8 is held to 0.45 * 10 =
    // 4.5. Capping the turn at 3 radians keeps the tangent finite when a corner nearly doubles
    // back.
    c.t = std::min({radius * std::tan(0.5f * std::min(c.turn, 3.0f)), 0.45f * before, 0.45f * after});
  }
  Polygon out;
  auto add = [&](Vec2 q) {
    if (out.empty() || glm::length(q - out.back()) > 1e-4f) out.push_back(q);
  };
  for (size_t k = 0; k < corners.size(); ++k) {
    const Corner& c = corners[k];
    // The fillet: a cubic tangent to the path at both cut points, with the
    // handles of a circular arc through the same turn.
    float s0 = c.s - c.t, s1 = c.s + c.t;
    Vec2 a = walk.point(s0), b = walk.point(s1), da = walk.direction(s0), db = walk.direction(s1);
    // The angle is measured anew between the directions at the cuts, since a cut may lie past
    // several small bends and the whole turn then differs from the corner's own.
    float theta = std::fabs(std::atan2(cross(da, db), glm::dot(da, db)));
    float chord = glm::length(b - a);
    float r = theta > 1e-3f ? chord / (2.0f * std::sin(0.5f * theta)) : chord;
    // The usual handle length for a cubic that follows an arc, 4/3 tan(theta / 4) r. A
    // right-angled corner cut 2 along each side has r = 2 and h about 1.10. Where the directions
    // barely differ, thirds of the chord make it nearly straight.
    float h = theta > 1e-3f ? 4.0f / 3.0f * std::tan(0.25f * theta) * r : chord / 3.0f;
    Vec2 c1 = a + da * h, c2 = b - db * h;
    float bend = 6.0f * std::max(glm::length(a - 2.0f * c1 + c2), glm::length(c1 - 2.0f * c2 + b));
    int pieces = piecesFor(bend, tolerance);
    add(a);
    for (int m = 1; m <= pieces; ++m) {
      float t = float(m) / float(pieces), u = 1 - t;
      add(u * u * u * a + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * b);
    }
    // The path's own points up to the next corner's cut.
    const Corner& next = corners[(k + 1) % corners.size()];
    float from = s1, to = next.s - next.t;
    float span = walk.wrap(to - from);
    if (corners.size() == 1) span = total - 2 * c.t;
    // Starts at the vertex after this corner and goes once round, so points come out in path
    // order. Lengths are measured from the end of the fillet, and the strict bounds drop both
    // corners and whatever lies within their cuts.
    for (size_t m = 1; m <= n; ++m) {
      size_t v = (c.i + m) % n;
      float along = walk.wrap(walk.at[v] - from);
      if (along > 0 && along < span) add(p[v]);
    }
  }
  while (out.size() > 1 && glm::length(out.back() - out.front()) <= 1e-4f) out.pop_back();
  return out;
}

// Keeps the number and order of points, so out[i] belongs to p[i] and the two outlines can be
// joined point by point. Neighbouring points must differ, because an edge of no length has no
// direction to normalise.
Polygon offsetInward(const Polygon& p, float distance) {
  const size_t n = p.size();
  if (n < 3) return p;
  const float side = polygonArea(p) >= 0 ? 1.0f : -1.0f;  // left of the edges is inside when counter-clockwise
  Polygon out(n);
  for (size_t i = 0; i < n; ++i) {
    Vec2 in = glm::normalize(p[i] - p[(i + n - 1) % n]), outDir = glm::normalize(p[(i + 1) % n] - p[i]);
    Vec2 nIn = side * Vec2(-in.y, in.x), nOut = side * Vec2(-outDir.y, outDir.x);
    Vec2 bis = nIn + nOut;
    float len = glm::length(bis);
    // Where the path turns straight back the two normals cancel and leave no bisector, so the
    // incoming edge's normal stands in.
    Vec2 dir = len > 1e-4f ? bis / len : nIn;
    // The mitre keeps both sides `distance` away; capped where a corner is sharp.
    float scale = std::min(2.0f, 1.0f / std::max(0.5f, glm::dot(dir, nIn)));
    // At a square corner dir and nIn are 45 degrees apart, so the point moves 1.414 times the
    // distance. The cap of 2 is reached at a turn of 120 degrees; sharper corners move no further.
    out[i] = p[i] + dir * (distance * scale);
  }
  return out;
}

namespace {

struct Bounds {
  Vec2 lo, hi;
};

// Starts from the first point, so the polygon must not be empty; callers check its size first.
Bounds boundsOf(const Polygon& p) {
  Bounds b{p.front(), p.front()};
  for (Vec2 q : p) b.lo = glm::min(b.lo, q), b.hi = glm::max(b.hi, q);
  return b;
}

// Inside and at least `clearance` from every edge; most points of a
// packing fail near an edge, so edges are tried before the inside test.
bool clearOfEdge(const Polygon& p, const Bounds& b, Vec2 q, float clearance) {
  if (q.x - clearance < b.lo.x || q.x + clearance > b.hi.x || q.y - clearance < b.lo.y || q.y + clearance > b.hi.y)
    return false;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    Vec2 a = p[j], c = p[i];
    if (q.x < std::min(a.x, c.x) - clearance || q.x > std::max(a.x, c.x) + clearance ||
        q.y < std::min(a.y, c.y) - clearance || q.y > std::max(a.y, c.y) + clearance)
      continue;
    // Strictly less, so a point exactly `clearance` from an edge is kept.
    if (segmentDistance(q, a, c) < clearance) return false;
  }
  return contains(p, q);
}

}  // namespace

// Tries 64 shifts of the lattice, eight each way within one cell, and keeps the fullest. Returns
// an empty list for fewer than three points, a pitch of zero or less, or when nothing fits.
std::vector<LatticePoint> latticeInside(const Polygon& p, float pitch, float clearance, Lattice lattice) {
  std::vector<LatticePoint> best;
  if (p.size() < 3 || pitch <= 0) return best;
  const Bounds b = boundsOf(p);
  const Vec2 mid = 0.5f * (b.lo + b.hi);
  const bool hex = lattice == Lattice::Hexagonal;
  // Rows sqrt(3)/2 of a pitch apart with a half-pitch stagger put neighbours in adjacent rows
  // exactly one pitch apart: 0.25 + 0.75 = 1.
  const float rowStep = hex ? pitch * 0.8660254f : pitch;
  float bestScore = std::numeric_limits<float>::max();
  // Offsets from the middle: a shift of 0 or half a pitch keeps each row
  // even about the middle, which a shape that mirrors itself prefers.
  constexpr int kSteps = 8;
  std::vector<LatticePoint> pts;
  for (int sy = 0; sy < kSteps; ++sy)
    for (int sx = 0; sx < kSteps; ++sx) {
      float oy = rowStep * float(sy) / kSteps, ox = pitch * float(sx) / kSteps;
      pts.clear();
      int firstRow = int(std::floor((b.hi.y - mid.y - oy) / rowStep));
      int lastRow = int(std::ceil((b.lo.y - mid.y - oy) / rowStep));
      int rowNumber = 0;
      for (int r = firstRow; r >= lastRow; --r) {
        float y = mid.y + oy + float(r) * rowStep;
        // The stagger follows r, not rowNumber, so a row left empty does not upset the pattern.
        // The test for odd rows also holds for the negative r below the middle.
        float shift = ox + (hex && (r & 1) ? 0.5f * pitch : 0.0f);
        int c0 = int(std::floor((b.lo.x - mid.x - shift) / pitch)),
            c1 = int(std::ceil((b.hi.x - mid.x - shift) / pitch));
        bool any = false;
        for (int c = c0; c <= c1; ++c) {
          Vec2 q(mid.x + shift + float(c) * pitch, y);
          if (!clearOfEdge(p, b, q, clearance)) continue;
          pts.push_back({q, rowNumber});
          any = true;
        }
        // Only rows that kept a point are numbered, so row numbers run on without gaps.
        if (any) ++rowNumber;
      }
      if (pts.size() < best.size() || pts.empty()) continue;
      Vec2 centroid(0.0f);
      Bounds pb{pts.front().p, pts.front().p};
      for (auto& q : pts) {
        centroid += q.p;
        pb.lo = glm::min(pb.lo, q.p), pb.hi = glm::max(pb.hi, q.p);
      }
      centroid /= float(pts.size());
      // Even about the middle across, and the points' own box centred in the shape.
      float score = std::fabs(centroid.x - mid.x) + 0.25f * std::fabs(0.5f * (pb.lo.x + pb.hi.x) - mid.x) +
                    0.1f * std::fabs(centroid.y - mid.y);
      // More points win whatever their score. Among equal counts the score must improve by more
      // than 1e-3, so rounding does not decide between shifts that are as good as each other.
      if (pts.size() > best.size() || score < bestScore - 1e-3f) {
        best = pts;
        bestScore = score;
      }
    }
  return best;
}

std::vector<LatticePoint> ringsInside(const Polygon& p, Vec2 centre, float pitch, float clearance, int symmetry,
                                      float firstRadius) {
  std::vector<LatticePoint> out;
  if (p.size() < 3 || pitch <= 0) return out;
  symmetry = std::max(1, symmetry);
  float reach = 0;
  // No point of the polygon is further from the centre than its furthest vertex, so rings from
  // this radius on are not tried.
  for (Vec2 q : p) reach = std::max(reach, glm::length(q - centre));
  if (firstRadius <= 0) firstRadius = pitch;
  const Bounds b = boundsOf(p);
  if (firstRadius >= pitch && clearOfEdge(p, b, centre, clearance)) out.push_back({centre, 0});
  std::vector<Vec2> pts, bestPts;
  for (int ring = 1; firstRadius + float(ring - 1) * pitch < reach; ++ring) {
    // When rho equals the pitch, asin(0.5) is a sixth of pi and six points fit; the small 1e-4
    // below keeps rounding from turning that 6 into 5.
    const float rho = firstRadius + float(ring - 1) * pitch;
    // Neighbours on a ring at least a pitch apart: 2 rho sin(pi / n) >= pitch.
    int most = int(std::floor(kPi / std::asin(std::min(1.0f, 0.5f * pitch / rho)) + 1e-4f));
    bestPts.clear();
    // Counts step down through multiples of the symmetry: with most = 14 and symmetry 4, it tries
    // 12, 8 and 4. If even one multiple does not fit, the ring stays empty.
    for (int count = most - most % symmetry; count >= symmetry; count -= symmetry) {
      constexpr int kTurns = 12;
      for (int k = 0; k < kTurns; ++k) {
        pts.clear();
        // Twelve turns spread over one gap between neighbours, as a whole gap would repeat the
        // first arrangement. The first turn puts a point straight above the centre.
        float turn = 2.0f * kPi / float(count) * float(k) / kTurns + 0.5f * kPi;
        for (int m = 0; m < count; ++m) {
          float a = turn + 2.0f * kPi * float(m) / float(count);
          Vec2 q = centre + rho * Vec2(std::cos(a), std::sin(a));
          if (clearOfEdge(p, b, q, clearance)) pts.push_back(q);
        }
        // Strictly more, so a tie keeps the arrangement found first, the one with the larger count
        // or the smaller turn.
        if (pts.size() > bestPts.size()) bestPts = pts;
      }
    }
    // An empty ring still uses up its number, unlike the rows of latticeInside, so `row` gives the
    // ring's radius.
    for (Vec2 q : bestPts) out.push_back({q, ring});
  }
  return out;
}

}  // namespace engine
