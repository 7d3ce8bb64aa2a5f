#include "engine/scene/Meshes.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Outline.h"
#include "engine/scene/Triangulate.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979f;
// How much of the surroundings' light the floor of a hollow loses.
constexpr float kHollowOcclusion = 0.6f;

std::shared_ptr<Mesh> newMesh(const char* name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  return m;
}

// A grid of (rows + 1) x (cols + 1) vertices joined into quads; the caller
// fills the vertices row by row.
void gridIndices(Mesh& m, uint32_t base, int rows, int cols) {
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j) {
      uint32_t a = base + i * (cols + 1) + j, b = a + 1, c = a + (cols + 1), d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
}

// Winds every triangle so that its face normal agrees with its vertex
// normals, drops the ones that have no area (at poles), turns the mesh to
// its back face when asked and computes the bounds. Winding is decided here
// once rather than by index arithmetic in every generator.
std::shared_ptr<Mesh> finish(std::shared_ptr<Mesh> m, Facing facing = Facing::Front) {
  if (facing == Facing::Back)
    for (auto& v : m->vertices) {
      v.position = {-v.position.x, v.position.y, -v.position.z};
      v.normal = {-v.normal.x, v.normal.y, -v.normal.z};
    }
  std::vector<uint32_t> kept;
  kept.reserve(m->indices.size());
  for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
    uint32_t a = m->indices[t], b = m->indices[t + 1], c = m->indices[t + 2];
    const Vertex &va = m->vertices[a], &vb = m->vertices[b], &vc = m->vertices[c];
    Vec3 n = glm::cross(vb.position - va.position, vc.position - va.position);
    if (glm::dot(n, n) < 1e-14f) continue;
    if (glm::dot(n, va.normal + vb.normal + vc.normal) < 0.0f) std::swap(b, c);
    kept.insert(kept.end(), {a, b, c});
  }
  m->indices = std::move(kept);
  m->computeBounds();
  return m;
}

// uv of a point of a front surface as seen from the front: a toy at yaw 180
// shows its local +x on the viewer's left.
Vec2 frontUv(Vec3 p, float width, float height) { return {0.5f - p.x / width, 0.5f - p.y / height}; }

// A surface of revolution about z from a profile: (radius, height) and the
// profile's outward normal in (radial, z), sampled at `rows + 1` points.
template <class Profile>
std::shared_ptr<Mesh> revolveUnfinished(const char* name, int segments, int rows, float uvRadius, Profile profile) {
  auto m = newMesh(name);
  segments = std::max(3, segments);
  rows = std::max(1, rows);
  m->vertices.reserve(size_t(rows + 1) * (segments + 1));
  for (int i = 0; i <= rows; ++i) {
    float t = float(i) / rows;
    Vec2 p, n;
    profile(t, p, n);
    for (int j = 0; j <= segments; ++j) {
      float a = 2.0f * kPi * j / segments;
      Vec3 radial(std::cos(a), std::sin(a), 0.0f);
      Vec3 pos = radial * p.x + Vec3(0, 0, p.y);
      Vec3 nor = glm::normalize(radial * n.x + Vec3(0, 0, n.y));
      m->vertices.push_back({pos, nor, frontUv(pos, 2.0f * uvRadius, 2.0f * uvRadius)});
    }
  }
  gridIndices(*m, 0, rows, segments);
  return m;
}

template <class Profile>
std::shared_ptr<Mesh> revolve(const char* name, int segments, int rows, float uvRadius, Profile profile,
                              Facing facing) {
  return finish(revolveUnfinished(name, segments, rows, uvRadius, profile), facing);
}

}  // namespace

std::shared_ptr<Mesh> makeDome(float radius, float height, int segments, int rings, Facing facing) {
  // A superellipse (|r/R|^k + |z/H|^k = 1) a little squarer than an
  // ellipse: silicone bubbles stand up from the tray before they round off.
  const float k = 2.6f, e = 2.0f / k;
  auto profile = [&](float t, Vec2& p, Vec2& n) {
    float phi = t * kPi * 0.5f;
    float c = std::max(0.0f, std::cos(phi)), s = std::max(0.0f, std::sin(phi));
    if (t >= 1.0f) c = 0.0f;
    float r = radius * std::pow(c, e), z = height * std::pow(s, e);
    p = {r, z};
    // The gradient of the implicit form.
    Vec2 g(std::pow(r / radius, k - 1.0f) / radius, std::pow(z / height, k - 1.0f) / height);
    n = glm::length(g) > 0 ? glm::normalize(g) : Vec2(0, 1);
  };
  return revolve("Dome", segments, rings, radius, profile, facing);
}

std::shared_ptr<Mesh> makePressedDome(float radius, float depth, float mouth, int segments, int rings, Facing facing) {
  radius = std::max(1e-4f, radius);
  depth = std::max(0.0f, depth);
  const float open = radius * std::clamp(mouth, 0.05f, 1.0f);
  // Inside the mouth, z = -depth * (1 - t^3)^1.5 over t = r / mouth: it
  // leaves z = 0 flat, turns down over a tight rounded lip into a steep
  // wall, and rounds off into the floor. Outside it, a flat collar.
  auto f = [&](float t) { return std::pow(std::max(0.0f, 1.0f - t * t * t), 1.5f); };
  auto slope = [&](float t) { return -4.5f * t * t * std::sqrt(std::max(0.0f, 1.0f - t * t * t)); };  // df / dt
  const int bowl = std::max(4, rings), rows = open < radius ? bowl + 1 : bowl;
  auto profile = [&](float u, Vec2& p, Vec2& n) {
    float row = u * float(rows) - float(rows - bowl);
    if (row < 0.0f) {  // the collar
      p = {radius, 0.0f};
      n = {0.0f, 1.0f};
      return;
    }
    // From the mouth in to the middle, closer together over the tight lip.
    float t = 1.0f - std::pow(row / float(bowl), 1.6f);
    p = {t * open, -depth * f(t)};
    n = glm::normalize(Vec2(depth * slope(t) / open, 1.0f));
  };
  auto m = revolveUnfinished("PressedDome", segments, rows, radius, profile);
  // Down in the hollow the walls hide more of the surroundings: darker
  // toward the floor, which sees the sky only through the mouth.
  for (auto& v : m->vertices) {
    float down = depth > 0 ? std::clamp(-v.position.z / depth, 0.0f, 1.0f) : 0.0f;
    v.occlusion = 1.0f - kHollowOcclusion * down;
  }
  m->hollowRadius = depth > 0 ? open : 0.0f;
  return finish(m, facing);
}

std::shared_ptr<Mesh> makeRing(float innerRadius, float outerRadius, float height, int segments, int profileSegments,
                               Facing facing) {
  float rc = 0.5f * (innerRadius + outerRadius), w = std::max(1e-4f, 0.5f * (outerRadius - innerRadius));
  height = std::max(1e-4f, height);
  // A raised-cosine ridge: it leaves the tray tangentially, as moulded
  // silicone does, and its normals stay within a cone about the axis.
  auto profile = [&](float t, Vec2& p, Vec2& n) {
    float u = 2.0f * t - 1.0f;  // the outer foot, over the crest, to the inner foot
    p = {rc - w * u, height * (0.5f + 0.5f * std::cos(kPi * u))};
    float slope = height * 0.5f * kPi * std::sin(kPi * u) / w;  // dz / dr
    n = glm::normalize(Vec2(-slope, 1.0f));
  };
  return revolve("Ring", segments, std::max(2, profileSegments), outerRadius, profile, facing);
}

std::shared_ptr<Mesh> makeTray(const TrayShape& shape) {
  auto m = newMesh("Tray");
  const bool free = shape.outline.size() >= 3;
  Vec2 lo(0.0f), hi(0.0f);
  if (free) {
    lo = hi = shape.outline.front();
    for (Vec2 q : shape.outline) lo = glm::min(lo, q), hi = glm::max(hi, q);
  }
  float w = free ? hi.x - lo.x : std::max(1e-3f, shape.width), h = free ? hi.y - lo.y : std::max(1e-3f, shape.height);
  w = std::max(1e-3f, w), h = std::max(1e-3f, h);
  const Vec2 middle = free ? 0.5f * (lo + hi) : Vec2(0.0f);
  float e = std::clamp(shape.thickness * 0.5f, 1e-4f, 0.5f * std::min(w, h));  // radius of the rounded edge
  float cr = std::clamp(shape.cornerRadius, e, 0.5f * std::min(w, h));
  int cs = std::max(1, shape.cornerSegments), es = std::max(2, shape.edgeSegments);

  // The curve the edge is swept along: the outline moved in by the edge radius.
  struct OutlinePoint {
    Vec2 p, n;
  };
  std::vector<OutlinePoint> curve;
  if (free) {
    Polygon outline = shape.outline;
    if (polygonArea(outline) < 0) std::reverse(outline.begin(), outline.end());
    Polygon inner = offsetInward(outline, e);
    for (size_t i = 0; i < outline.size(); ++i) {
      Vec2 d = outline[i] - inner[i];
      float len = glm::length(d);
      curve.push_back({inner[i], len > 0 ? d / len : Vec2(1, 0)});
    }
  } else {
    const Vec2 centres[4] = {{w * 0.5f - cr, h * 0.5f - cr},
                             {-(w * 0.5f - cr), h * 0.5f - cr},
                             {-(w * 0.5f - cr), -(h * 0.5f - cr)},
                             {w * 0.5f - cr, -(h * 0.5f - cr)}};
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i <= cs; ++i) {
        float a = 0.5f * kPi * (c + float(i) / cs);
        Vec2 n(std::cos(a), std::sin(a));
        curve.push_back({centres[c] + n * (cr - e), n});
      }
  }
  curve.push_back(curve.front());  // closes the loop with its own uv seam
  int cols = int(curve.size()) - 1;

  auto uvOf = [&](Vec3 p) {
    Vec2 uv = frontUv(p - Vec3(middle, 0.0f), w, h);
    if (p.z < 0) uv.x = 1.0f - uv.x;  // the back as seen from behind
    return uv;
  };
  for (int i = 0; i <= es; ++i) {
    float th = -0.5f * kPi + kPi * i / es;
    for (auto& cp : curve) {
      Vec3 n(cp.n * std::cos(th), std::sin(th));
      Vec3 p(cp.p + cp.n * (e * std::cos(th)), e * std::sin(th));
      m->vertices.push_back({p, glm::normalize(n), uvOf(p)});
    }
  }
  gridIndices(*m, 0, es, cols);

  float hr = shape.holeRadius;
  if (!free && (shape.holes.empty() || hr <= 0.0f)) {
    // The flat faces, as fans from the centre (the outline is convex).
    for (float side : {1.0f, -1.0f}) {
      uint32_t centre = uint32_t(m->vertices.size());
      Vec3 nz(0, 0, side);
      m->vertices.push_back({Vec3(0, 0, side * e), nz, uvOf(Vec3(0, 0, side * e))});
      for (auto& cp : curve) {
        Vec3 p(cp.p, side * e);
        m->vertices.push_back({p, nz, uvOf(p)});
      }
      for (int j = 0; j < cols; ++j) m->indices.insert(m->indices.end(), {centre, centre + 1 + j, centre + 2 + j});
    }
    return finish(m);
  }

  // The flat faces with their holes: one triangulation serves both sides.
  // Long straight sides get points along them, so that no triangle reaches
  // from one end of a side to a hole far inside.
  std::vector<Vec2> outline;
  const float step = hr > 0.0f ? 2.0f * hr : 0.25f * std::min(w, h);
  for (int j = 0; j < cols; ++j) {
    Vec2 p = curve[size_t(j)].p, q = curve[size_t(j + 1)].p;
    float len = glm::length(q - p);
    if (len <= 1e-5f * (w + h)) continue;
    int pieces = std::max(1, int(std::ceil(len / step)));
    for (int k = 0; k < pieces; ++k) outline.push_back(glm::mix(p, q, float(k) / float(pieces)));
  }
  int hs = std::max(3, shape.holeSegments);
  std::vector<std::vector<Vec2>> holes;
  if (hr > 0.0f)
    for (Vec2 c : shape.holes) {
      auto& hole = holes.emplace_back();
      for (int k = 0; k < hs; ++k) {
        float a = 2.0f * kPi * k / hs;
        hole.push_back(c + hr * Vec2(std::cos(a), std::sin(a)));
      }
    }
  std::vector<uint32_t> tris = triangulate(outline, holes);
  std::vector<Vec2> points = outline;
  for (auto& hole : holes) points.insert(points.end(), hole.begin(), hole.end());
  for (float side : {1.0f, -1.0f}) {
    uint32_t base = uint32_t(m->vertices.size());
    Vec3 nz(0, 0, side);
    for (Vec2 q : points) {
      Vec3 p(q, side * e);
      m->vertices.push_back({p, nz, uvOf(p)});
    }
    for (uint32_t t : tris) m->indices.push_back(base + t);
  }
  return finish(m);
}

std::shared_ptr<Mesh> makeBox(Vec3 size) {
  auto m = newMesh("Box");
  const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (auto n : normals) {
    Vec3 u = std::abs(n.y) > 0.5f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    Vec3 v = glm::cross(n, u);
    uint32_t base = uint32_t(m->vertices.size());
    for (int i = 0; i < 4; ++i) {
      float a = (i & 1) ? 0.5f : -0.5f, b = (i & 2) ? 0.5f : -0.5f;
      m->vertices.push_back({(n * 0.5f + u * a + v * b) * size, n, {a + 0.5f, 0.5f - b}});
    }
    m->indices.insert(m->indices.end(), {base, base + 1, base + 3, base, base + 3, base + 2});
  }
  return finish(m);
}

std::shared_ptr<Mesh> makeQuad(Vec2 size) {
  auto m = newMesh("Quad");
  for (int i = 0; i < 4; ++i) {
    float x = (i & 1) ? 0.5f : -0.5f, y = (i & 2) ? 0.5f : -0.5f;
    m->vertices.push_back({Vec3(x * size.x, y * size.y, 0), Vec3(0, 0, -1), Vec2(x + 0.5f, 0.5f - y)});
  }
  m->indices = {0, 1, 3, 0, 3, 2};
  return finish(m);
}

}  // namespace engine
