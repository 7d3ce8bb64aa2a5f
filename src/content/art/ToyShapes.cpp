// The catalogue of built-in toys: each an outline drawn as the player sees
// it, a bubble layout packed into it and a colour theme.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "content/art/Toys.h"

namespace content {

using namespace engine;

namespace {

constexpr float kPi = 3.14159265f;
// Room a layout leaves beyond the least margin, so rounding never takes a
// ring off the flat face.
constexpr float kLayoutSlack = 3.0f;

Vec2 polar(Vec2 centre, float radius, float degrees) {
  float a = degrees * kPi / 180.0f;
  return centre + radius * Vec2(std::cos(a), std::sin(a));
}

// Counter-clockwise degrees from a to b about a centre, in (0, 360].
float sweep(Vec2 centre, Vec2 from, Vec2 to) {
  float a = std::atan2(from.y - centre.y, from.x - centre.x), b = std::atan2(to.y - centre.y, to.x - centre.x);
  float d = (b - a) * 180.0f / kPi;
  while (d <= 0) d += 360.0f;
  while (d > 360.0f) d -= 360.0f;
  return d;
}

// The two points where circles meet: the first on the left of the line
// from the first centre to the second.
std::pair<Vec2, Vec2> circlesMeet(Vec2 c1, float r1, Vec2 c2, float r2) {
  Vec2 d = c2 - c1;
  float l = glm::length(d);
  float a = (r1 * r1 - r2 * r2 + l * l) / (2 * l), h = std::sqrt(std::max(0.0f, r1 * r1 - a * a));
  Vec2 m = c1 + d * (a / l), n(-d.y / l, d.x / l);
  return {m + n * h, m - n * h};
}

// The outline of circles in a ring about the origin, each meeting the next:
// the outer arc of each, counter-clockwise.
Path circleChain(const std::vector<Vec2>& centres, const std::vector<float>& radii) {
  const size_t n = centres.size();
  auto meet = [&](size_t i) {  // the outer meeting point of circle i and i + 1
    auto [p, q] = circlesMeet(centres[i], radii[i], centres[(i + 1) % n], radii[(i + 1) % n]);
    return glm::length(p) > glm::length(q) ? p : q;
  };
  Vec2 start = meet(n - 1);
  Path path(start);
  Vec2 at = start;
  for (size_t i = 0; i < n; ++i) {
    Vec2 to = meet(i);
    path.arcAround(centres[i], sweep(centres[i], at, to));
    at = to;
  }
  return path;
}

Polygon mirrored(const Polygon& p) {
  Polygon out;
  for (auto it = p.rbegin(); it != p.rend(); ++it) out.push_back({-it->x, it->y});
  return out;
}

enum class Pack { Hexagonal, Rows, Rings };

struct Layout {
  Pack pack = Pack::Hexagonal;
  float radius = 64;
  int symmetry = 1;            // rings: a ring's count is a multiple of this
  Vec2 ringCentre{0, 0};       // rings, as the player sees the outline
  float firstRing = 0;         // rings: the first one's radius (0: a pitch)
  std::vector<Vec2> extras{};  // single bubbles besides the packing (ears, a head), as seen
};

struct Colours {
  Theme theme = Theme::RainbowRows;
  float hue = 0, span = 300;  // first hue and the way across (two-tone: the second hue)
  Vec4 tray{1, 1, 1, 1};
};

std::vector<Vec4> rowColours(const Colours& c, int rows) {
  std::vector<Vec4> out;
  const float across = float(std::max(1, rows - 1));
  static const float neon[] = {320, 185, 95, 55, 275, 25};
  for (int r = 0; r < rows; ++r) {
    float t = float(r) / across;
    switch (c.theme) {
      case Theme::RainbowRows:
        out.push_back(hsv(c.hue + c.span * t, 0.55f, 0.97f));
        break;
      case Theme::Pastel:
        out.push_back(hsv(c.hue + c.span * t, 0.30f, 1.0f));
        break;
      case Theme::Neon:
        out.push_back(hsv(neon[size_t(r) % 6] + c.hue, 0.85f, 1.0f));
        break;
      case Theme::TieDye:
        out.push_back(hsv(c.hue + 62.0f * float(r), 0.62f, 0.97f));
        break;
      case Theme::TwoTone:
        out.push_back(r % 2 == 0 ? hsv(c.hue, 0.62f, 0.95f) : hsv(c.span, 0.45f, 0.98f));
        break;
    }
  }
  return out;
}

ToyShape fromOutline(const std::string& name, const Polygon& seen, const Layout& layout, const Colours& colours) {
  ToyShape s;
  s.name = name;
  // Centred on its bounds, then in the toy's own x.
  Vec2 lo = seen.front(), hi = seen.front();
  for (Vec2 q : seen) lo = glm::min(lo, q), hi = glm::max(hi, q);
  const Vec2 mid = 0.5f * (lo + hi);
  Polygon centred;
  for (Vec2 q : seen) centred.push_back(q - mid);
  s.outline = mirrored(centred);
  if (polygonArea(s.outline) < 0) std::reverse(s.outline.begin(), s.outline.end());
  s.width = hi.x - lo.x;
  s.height = hi.y - lo.y;
  s.bubbleRadius = layout.radius;
  const float pitch = 2.0f * (layout.radius + kRingReach) + 6.0f;
  const float clearance = bubbleClearance(layout.radius) + kLayoutSlack;
  auto own = [&](Vec2 q) { return Vec2(-(q.x - mid.x), q.y - mid.y); };
  std::vector<LatticePoint> pts;
  switch (layout.pack) {
    case Pack::Hexagonal:
      pts = latticeInside(s.outline, pitch, clearance, Lattice::Hexagonal);
      break;
    case Pack::Rows:
      pts = latticeInside(s.outline, pitch, clearance, Lattice::Square);
      break;
    case Pack::Rings:
      pts = ringsInside(s.outline, own(layout.ringCentre), pitch, clearance, layout.symmetry, layout.firstRing);
      break;
  }
  for (Vec2 e : layout.extras) {
    Vec2 q = own(e);
    bool apart =
        std::all_of(pts.begin(), pts.end(), [&](const LatticePoint& p) { return glm::length(p.p - q) >= pitch; });
    if (apart && contains(s.outline, q) && distanceToEdge(s.outline, q) >= clearance) pts.push_back({q, -1});
  }
  int rows = 0;
  for (auto& p : pts) rows = std::max(rows, p.row + 1);
  for (auto& p : pts) {
    s.bubbles.push_back(p.p);
    // Extras take the colour of the first row.
    s.rowOf.push_back(std::max(0, p.row));
  }
  if (colours.theme == Theme::TieDye) {
    // A swirl from the middle: the colour turns with the angle and the distance.
    rows = 6;
    for (size_t i = 0; i < s.bubbles.size(); ++i) {
      Vec2 q = s.bubbles[i];
      float turn = (std::atan2(q.y, q.x) + kPi) / (2 * kPi);
      s.rowOf[i] = int(std::floor(turn * 3.0f + glm::length(q) / pitch)) % rows;
    }
  }
  s.rowColors = rowColours(colours, std::max(1, rows));
  s.trayColor = colours.tray;
  s.theme = colours.theme;
  s.cardColor = glm::mix(s.rowColors.front(), Vec4(1), 0.8f);
  s.difficulty = int(s.bubbles.size());
  return s;
}

// The three first toys, laid out by hand as they always were.
ToyShape handLaid(const std::string& name, float width, float height, float corner, float radius,
                  const std::vector<Vec2>& bubbles, const std::vector<int>& rows, float hue, float span, Vec4 tray) {
  ToyShape s;
  s.name = name;
  const float hx = 0.5f * width - corner, hy = 0.5f * height - corner;
  Path p({hx + corner, -hy});
  p.lineTo({hx + corner, hy}).arcAround({hx, hy}, 90).lineTo({-hx, hy + corner}).arcAround({-hx, hy}, 90);
  p.lineTo({-hx - corner, -hy}).arcAround({-hx, -hy}, 90).lineTo({hx, -hy - corner}).arcAround({hx, -hy}, 90);
  s.outline = p.flatten(0.5f);
  s.width = width;
  s.height = height;
  s.bubbleRadius = radius;
  s.bubbles = bubbles;
  s.rowOf = rows;
  int count = 1;
  for (int r : rows) count = std::max(count, r + 1);
  s.rowColors = rowColours({Theme::RainbowRows, hue, span}, count);
  s.trayColor = tray;
  s.cardColor = hsv(hue + 20, 0.12f, 1.0f);
  s.difficulty = int(bubbles.size());
  return s;
}

ToyShape square() {
  const float pitch = 200;
  std::vector<Vec2> b;
  std::vector<int> rows;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) {
      b.push_back({(c - 1.5f) * pitch, (1.5f - row) * pitch});
      rows.push_back(row);
    }
  return handLaid("Square", 4 * pitch + 80, 4 * pitch + 80, 120, 82, b, rows, 340, 240, {0.98f, 0.86f, 0.92f, 1});
}

ToyShape hexagon() {
  const float pitch = 210;
  std::vector<Vec2> b;
  std::vector<int> rows;
  const int counts[3] = {3, 4, 3};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < counts[row]; ++c) {
      b.push_back({(c - 0.5f * (counts[row] - 1)) * pitch, (1 - row) * pitch * 0.88f});
      rows.push_back(row);
    }
  const float h = 3 * pitch * 0.88f + 110;
  return handLaid("Hexagon", 4 * pitch + 70, h, h * 0.45f, 88, b, rows, 170, 110, {0.85f, 0.93f, 1.0f, 1});
}

ToyShape round() {
  std::vector<Vec2> b{{0, 0}};
  std::vector<int> rows{0};
  for (int i = 0; i < 6; ++i) {
    float a = kPi * 2 * float(i) / 6 + kPi / 2;
    b.push_back({165 * std::cos(a), 165 * std::sin(a)});
    rows.push_back(1);
  }
  for (int i = 0; i < 12; ++i) {
    float a = kPi * 2 * float(i) / 12 + kPi / 2;
    b.push_back({325 * std::cos(a), 325 * std::sin(a)});
    rows.push_back(2 + i % 2);
  }
  // A little wider than it first was, so the outer rings keep the margin.
  const float size = 2 * 325 + 2 * 68 + 96;
  return handLaid("Round", size, size, size * 0.5f, 68, b, rows, 40, 260, {0.9f, 1.0f, 0.9f, 1});
}

// The outlines below are drawn as the player sees them: x right, y up.

Polygon regular(int corners, float radius, float firstDegrees) {
  Polygon p;
  for (int i = 0; i < corners; ++i)
    p.push_back(polar({0, 0}, radius, firstDegrees + 360.0f * float(i) / float(corners)));
  return p;
}

ToyShape heart() {
  Path p({0, -440});
  p.cubicTo({-200, -290}, {-480, -100}, {-480, 130});
  p.cubicTo({-480, 330}, {-340, 450}, {-210, 450});
  p.cubicTo({-100, 450}, {-30, 390}, {0, 300});
  p.cubicTo({30, 390}, {100, 450}, {210, 450});
  p.cubicTo({340, 450}, {480, 330}, {480, 130});
  p.cubicTo({480, -100}, {200, -290}, {0, -440});
  return fromOutline("Heart", roundCorners(p.flatten(), 60), {Pack::Hexagonal, 64},
                     {Theme::RainbowRows, 330, 70, {1.0f, 0.88f, 0.92f, 1}});
}

ToyShape star() {
  Polygon p;
  for (int i = 0; i < 10; ++i) p.push_back(polar({0, -20}, i % 2 ? 300.0f : 540.0f, 90.0f + 36.0f * float(i)));
  Layout l{Pack::Rings, 60, 5, {0, -20}};
  return fromOutline("Star", roundCorners(p, 50), l, {Theme::Neon, 0, 0, {0.20f, 0.16f, 0.33f, 1}});
}

ToyShape octagon() {
  return fromOutline("Octagon", roundCorners(regular(8, 500, 22.5f), 70), {Pack::Rows, 64},
                     {Theme::TwoTone, 200, 48, {0.92f, 0.96f, 1.0f, 1}});
}

ToyShape triangle() {
  return fromOutline("Triangle", roundCorners(regular(3, 625, 90), 90), {Pack::Hexagonal, 62},
                     {Theme::RainbowRows, 0, 270, {1.0f, 0.97f, 0.88f, 1}});
}

ToyShape cat() {
  Path p({0, -430});
  p.cubicTo({260, -430}, {470, -290}, {470, -40});
  p.cubicTo({470, 90}, {430, 180}, {380, 240});
  p.lineTo({360, 480});
  p.lineTo({140, 320});
  p.quadTo({0, 350}, {-140, 320});
  p.lineTo({-360, 480});
  p.lineTo({-380, 240});
  p.cubicTo({-430, 180}, {-470, 90}, {-470, -40});
  p.cubicTo({-470, -290}, {-260, -430}, {0, -430});
  return fromOutline("Cat", roundCorners(p.flatten(), 50), {Pack::Hexagonal, 64},
                     {Theme::Pastel, 20, 260, {0.99f, 0.92f, 0.84f, 1}});
}

ToyShape bear() {
  const Vec2 face(0, -80), ear(330, 290), leftEar(-330, 290);
  const float faceR = 430, earR = 175;
  auto mirror = [](Vec2 q) { return Vec2(-q.x, q.y); };
  // Left of the way from the face's centre to the ear: the meeting nearer the top.
  auto [inner, outer] = circlesMeet(face, faceR, ear, earR);
  const Vec2 bottom = face + Vec2(0, -faceR);
  Path p(bottom);
  p.arcAround(face, sweep(face, bottom, outer));
  p.arcAround(ear, sweep(ear, outer, inner));
  p.arcAround(face, sweep(face, inner, mirror(inner)));
  p.arcAround(leftEar, sweep(leftEar, mirror(inner), mirror(outer)));
  p.arcAround(face, sweep(face, mirror(outer), bottom));
  Layout l{Pack::Rings, 60, 1, face, 0, {ear, leftEar}};
  return fromOutline("Bear", roundCorners(p.flatten(), 40), l, {Theme::TwoTone, 28, 45, {0.80f, 0.62f, 0.46f, 1}});
}

ToyShape butterfly() {
  Path p({0, 200});
  p.cubicTo({140, 430}, {480, 490}, {480, 270});
  p.cubicTo({480, 110}, {350, 40}, {210, 10});
  p.cubicTo({380, -40}, {440, -200}, {360, -330});
  p.cubicTo({280, -460}, {90, -420}, {0, -260});
  p.cubicTo({-90, -420}, {-280, -460}, {-360, -330});
  p.cubicTo({-440, -200}, {-380, -40}, {-210, 10});
  p.cubicTo({-350, 40}, {-480, 110}, {-480, 270});
  p.cubicTo({-480, 490}, {-140, 430}, {0, 200});
  return fromOutline("Butterfly", roundCorners(p.flatten(), 45), {Pack::Hexagonal, 62},
                     {Theme::TieDye, 280, 0, {0.95f, 0.90f, 1.0f, 1}});
}

ToyShape dinosaur() {
  // A chunky one facing right: tail, plates on the back, a big head, two legs.
  // The tail ends blunt: a rim cannot follow a tip thinner than itself.
  Path p({-490, -120});
  p.cubicTo({-420, -90}, {-360, -40}, {-330, 40});
  p.lineTo({-320, 190});
  p.lineTo({-220, 140});
  p.lineTo({-160, 300});
  p.lineTo({-60, 220});
  p.lineTo({30, 350});
  p.lineTo({90, 250});
  p.cubicTo({130, 420}, {260, 480}, {380, 460});
  p.cubicTo({490, 440}, {500, 300}, {470, 230});
  p.cubicTo({440, 160}, {360, 150}, {320, 140});
  p.cubicTo({360, 40}, {360, -80}, {330, -170});
  p.lineTo({320, -350});
  p.lineTo({160, -350});
  p.lineTo({150, -250});
  p.cubicTo({60, -280}, {-60, -280}, {-130, -250});
  p.lineTo({-140, -350});
  p.lineTo({-300, -350});
  p.lineTo({-300, -230});
  p.cubicTo({-380, -220}, {-440, -220}, {-490, -210});
  Layout l{Pack::Hexagonal, 60, 1, {}, 0, {{330, 330}}};
  return fromOutline("Dinosaur", roundCorners(p.flatten(), 40), l, {Theme::TwoTone, 120, 85, {0.70f, 0.88f, 0.62f, 1}});
}

ToyShape unicorn() {
  // A head facing right: mane down the back of the neck, an ear and the horn.
  Path p({-400, -460});
  p.cubicTo({-470, -180}, {-440, 140}, {-290, 290});
  p.lineTo({-270, 470});
  p.lineTo({-150, 330});
  p.lineTo({-60, 345});
  p.lineTo({80, 500});
  p.lineTo({60, 290});
  p.cubicTo({200, 220}, {330, 90}, {440, -40});
  p.cubicTo({500, -120}, {470, -230}, {370, -240});
  p.cubicTo({250, -250}, {150, -200}, {70, -160});
  p.cubicTo({0, -230}, {-30, -350}, {-10, -460});
  return fromOutline("Unicorn", roundCorners(p.flatten(), 40), {Pack::Hexagonal, 62},
                     {Theme::TieDye, 300, 0, {0.99f, 0.93f, 0.98f, 1}});
}

ToyShape fish() {
  Path p({480, 0});
  p.cubicTo({430, 260}, {120, 360}, {-130, 210});
  p.lineTo({-460, 400});
  p.cubicTo({-380, 140}, {-380, -140}, {-460, -400});
  p.lineTo({-130, -210});
  p.cubicTo({120, -360}, {430, -260}, {480, 0});
  return fromOutline("Fish", roundCorners(p.flatten(), 45), {Pack::Hexagonal, 60},
                     {Theme::Neon, 0, 0, {0.16f, 0.22f, 0.38f, 1}});
}

ToyShape iceCream() {
  const Vec2 scoop(0, 170);
  const Vec2 lip(350, 30);
  Path p({0, -470});
  p.lineTo({250, -50});
  p.quadTo({350, -60}, lip);
  p.arcAround(scoop, sweep(scoop, lip, {-lip.x, lip.y}));
  p.quadTo({-350, -60}, {-250, -50});
  p.lineTo({0, -470});
  return fromOutline("Ice Cream", roundCorners(p.flatten(), 45), {Pack::Hexagonal, 62},
                     {Theme::Pastel, 320, 200, {1.0f, 0.90f, 0.72f, 1}});
}

ToyShape rocket() {
  Path p({0, 490});
  p.cubicTo({180, 430}, {285, 310}, {285, 130});
  p.lineTo({285, -140});
  p.lineTo({480, -360});
  p.lineTo({480, -480});
  p.lineTo({270, -360});
  p.lineTo({-270, -360});
  p.lineTo({-480, -480});
  p.lineTo({-480, -360});
  p.lineTo({-285, -140});
  p.lineTo({-285, 130});
  p.cubicTo({-285, 310}, {-180, 430}, {0, 490});
  return fromOutline("Rocket", roundCorners(p.flatten(), 45), {Pack::Rows, 60},
                     {Theme::Neon, 0, 0, {0.22f, 0.24f, 0.42f, 1}});
}

ToyShape avocado() {
  Path p({0, -470});
  p.cubicTo({300, -470}, {440, -270}, {410, -70});
  p.cubicTo({390, 80}, {230, 170}, {210, 300});
  p.cubicTo({190, 420}, {100, 480}, {0, 480});
  p.cubicTo({-100, 480}, {-190, 420}, {-210, 300});
  p.cubicTo({-230, 170}, {-390, 80}, {-410, -70});
  p.cubicTo({-440, -270}, {-300, -470}, {0, -470});
  Layout l{Pack::Rings, 62, 1, {0, -150}};
  // The stone in the middle, the flesh around it.
  ToyShape s = fromOutline("Avocado", p.flatten(), l, {Theme::TwoTone, 0, 0, {0.30f, 0.50f, 0.22f, 1}});
  const Vec4 stone = hsv(25, 0.65f, 0.62f), flesh = hsv(72, 0.50f, 0.93f), skin = hsv(95, 0.45f, 0.80f);
  s.rowColors.clear();
  for (int r = 0; r < 3; ++r) s.rowColors.push_back(r == 0 ? stone : r == 1 ? flesh : skin);
  for (int& r : s.rowOf) r = std::min(r, 2);
  s.cardColor = glm::mix(flesh, Vec4(1), 0.7f);
  return s;
}

ToyShape rainbow() {
  const float outer = 515, inner = 100;
  Path p({outer, -20});
  p.arcAround({0, -20}, 180);
  p.lineTo({-outer, -220});
  p.lineTo({-inner - 10, -220});
  p.lineTo({-inner, -20});
  p.arcAround({0, -20}, -180);
  p.lineTo({inner + 10, -220});
  p.lineTo({outer, -220});
  Layout l{Pack::Rings, 60, 1, {0, -20}, inner + 118};
  ToyShape s = fromOutline("Rainbow", roundCorners(p.flatten(), 45), l, {Theme::RainbowRows, 0, 0});
  // Bands, not rings out from a bubble in the middle: red outside.
  int rows = 0;
  for (int r : s.rowOf) rows = std::max(rows, r + 1);
  for (int& r : s.rowOf) r = rows - 1 - r;
  // Along each arc, red to violet from one foot to the other, the way
  // round from the arch's own centre (the feet below it count as its ends).
  constexpr int kHues = 6;
  s.rowColors = rowColours({Theme::RainbowRows, 0, 270}, kHues);
  for (size_t i = 0; i < s.bubbles.size(); ++i) {
    const Vec2 q = s.bubbles[i] - Vec2(0, -20);
    const float a = q.y < 0 ? (q.x < 0 ? kPi : 0.0f) : std::atan2(q.y, q.x);
    s.rowOf[i] = std::clamp(int(std::lround((1.0f - a / kPi) * float(kHues - 1))), 0, kHues - 1);
  }
  s.trayColor = {0.86f, 0.95f, 1.0f, 1};
  s.cardColor = {0.92f, 0.97f, 1.0f, 1};
  return s;
}

ToyShape flower() {
  std::vector<Vec2> centres;
  std::vector<float> radii;
  for (int i = 0; i < 6; ++i) {
    centres.push_back(polar({0, 0}, 300, 90.0f + 60.0f * float(i)));
    radii.push_back(195);
  }
  Layout l{Pack::Rings, 62, 6, {0, 0}};
  return fromOutline("Flower", roundCorners(circleChain(centres, radii).flatten(), 40), l,
                     {Theme::Pastel, 290, 120, {1.0f, 0.95f, 0.70f, 1}});
}

ToyShape cloud() {
  // Puffs along the top from right to left, on a flat bottom.
  const std::vector<Vec2> centres{{320, -40}, {120, 150}, {-160, 160}, {-340, -50}};
  const std::vector<float> radii{190, 220, 230, 180};
  auto upper = [&](size_t i) {
    auto [a, b] = circlesMeet(centres[i], radii[i], centres[i + 1], radii[i + 1]);
    return a.y > b.y ? a : b;
  };
  const Vec2 start(-340, -230), corner(320, -230);
  Path p(start);
  p.lineTo(corner);
  Vec2 at = corner;
  for (size_t i = 0; i + 1 < centres.size(); ++i) {
    Vec2 to = upper(i);
    p.arcAround(centres[i], sweep(centres[i], at, to));
    at = to;
  }
  p.arcAround(centres.back(), sweep(centres.back(), at, start));
  return fromOutline("Cloud", roundCorners(p.flatten(), 45), {Pack::Hexagonal, 64},
                     {Theme::Pastel, 190, 120, {0.93f, 0.96f, 1.0f, 1}});
}

}  // namespace

std::string cardName(const ToyShape& shape) {
  std::string out;
  for (char c : shape.name)
    if (c != ' ') out += c;
  return out;
}

namespace {

using ShapeMaker = ToyShape (*)();
constexpr ShapeMaker kShapeMakers[] = {square, hexagon, round,     heart,    star,    octagon, triangle,
                                       cat,    bear,    butterfly, dinosaur, unicorn, fish,    iceCream,
                                       rocket, avocado, rainbow,   flower,   cloud};
constexpr size_t kShapeCount = std::size(kShapeMakers);

float channelToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }

float luminanceOf(Vec4 c) {
  return 0.2126f * channelToLinear(c.r) + 0.7152f * channelToLinear(c.g) + 0.0722f * channelToLinear(c.b);
}

float contrastOf(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// A bubble's colour moved away from its tray's, darker on a light tray and
// lighter on a dark one, until the two stand apart by `ratio`.
Vec4 standOut(Vec4 bubble, Vec4 tray, float ratio) {
  const float lt = luminanceOf(tray);
  const bool darken = (lt + 0.05f) / ratio - 0.05f >= 0.02f && (luminanceOf(bubble) <= lt || lt > 0.3f);
  for (int i = 0; i < 80 && contrastOf(luminanceOf(bubble), lt) < ratio; ++i) {
    if (darken)
      bubble = Vec4(Vec3(bubble) * 0.96f, bubble.a);
    else
      bubble = Vec4(glm::mix(Vec3(bubble), Vec3(1.0f), 0.06f), bubble.a);
  }
  return bubble;
}

// A deep tray of the same hue, for bubbles too light to stand out on a pale one.
Vec4 deepTray(Vec4 tray) {
  const float mx = std::max({tray.r, tray.g, tray.b}), mn = std::min({tray.r, tray.g, tray.b}), d = mx - mn;
  float h = 0;
  if (d > 1e-4f)
    h = 60.0f * (mx == tray.r   ? std::fmod((tray.g - tray.b) / d + 6.0f, 6.0f)
                 : mx == tray.g ? (tray.b - tray.r) / d + 2.0f
                                : (tray.r - tray.g) / d + 4.0f);
  const float sat = mx > 0 ? d / mx : 0.0f;
  return hsv(h, std::max(0.45f, sat), std::min(mx, 0.32f));
}

// Every toy's bubbles stand out from its tray: where a colour does not, the
// tray turns deep and the bubbles light, which keeps every hue its own (a
// yellow darkened to stand out on cream would read as mud).
ToyShape withContrast(ToyShape s) {
  // Above the 3:1 they must show, since a pressed bubble reads darker.
  constexpr float kRatio = 5.5f;
  const float lt = luminanceOf(s.trayColor);
  bool fails = false;
  for (const Vec4& c : s.rowColors) fails = fails || contrastOf(luminanceOf(c), lt) < kRatio;
  if (!fails) return s;
  s.trayColor = deepTray(s.trayColor);
  for (Vec4& c : s.rowColors) c = standOut(c, s.trayColor, kRatio);
  return s;
}

// The run's copy, filled a shape at a time (layOutNextToyShape) or all at
// once (toyShapes); never grown once it is handed out.
std::vector<ToyShape>& laidOut() {
  static std::vector<ToyShape> shapes = [] {
    std::vector<ToyShape> v;
    v.reserve(kShapeCount);
    return v;
  }();
  return shapes;
}

}  // namespace

std::vector<ToyShape> makeToyShapes() {
  std::vector<ToyShape> out;
  out.reserve(kShapeCount);
  for (ShapeMaker make : kShapeMakers) out.push_back(withContrast(make()));
  return out;
}

bool layOutNextToyShape() {
  auto& shapes = laidOut();
  if (shapes.size() < kShapeCount) shapes.push_back(withContrast(kShapeMakers[shapes.size()]()));
  return shapes.size() < kShapeCount;
}

const std::vector<ToyShape>& toyShapes() {
  while (layOutNextToyShape()) {
  }
  return laidOut();
}

}  // namespace content
