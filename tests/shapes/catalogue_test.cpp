// The built-in toys: every shape's outline, bubbles and tray are checked
// here rather than by a player (an outline that crosses itself, is too
// small for its bubbles or leaves one outside the tray), and the same
// checks are shown to catch each of those faults. The first three toys keep
// their slots, so toys saved with them paint the same parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content/art/Toys.h"
#include "engine/scene/Outline.h"

using namespace engine;
using content::ToyShape;

namespace {

// What is wrong with a shape, one line a fault; none for a good one.
std::vector<std::string> faultsOf(const ToyShape& s) {
  std::vector<std::string> out;
  const float r = s.bubbleRadius, edge = 0.5f * content::kTrayThickness;
  if (selfIntersects(s.outline)) out.push_back("the outline crosses itself");
  if (polygonArea(s.outline) <= 0) out.push_back("the outline is not counter-clockwise");
  // The rounded rim runs along the outline moved in by its radius: that
  // line must not fold either.
  if (!selfIntersects(s.outline) && selfIntersects(offsetInward(s.outline, edge)))
    out.push_back("the outline bends too sharply for the rounded rim");
  Vec2 lo(1e9f), hi(-1e9f);
  for (Vec2 q : s.outline) lo = glm::min(lo, q), hi = glm::max(hi, q);
  if (hi.x - lo.x > content::kMaxToyWidth || hi.y - lo.y > content::kMaxToyHeight)
    out.push_back("the tray is larger than the play screen");
  if (std::fabs(hi.x - lo.x - s.width) > 1 || std::fabs(hi.y - lo.y - s.height) > 1)
    out.push_back("width and height are not the outline's");
  if (glm::length(0.5f * (lo + hi)) > 1) out.push_back("the outline is not centred");
  if (r < content::kFingerBubbleRadius) out.push_back("bubbles too small for a finger");
  if (s.bubbles.size() < 10 || s.bubbles.size() > 60)
    out.push_back(std::to_string(s.bubbles.size()) + " bubbles, not 10 to 60");
  if (s.rowOf.size() != s.bubbles.size()) out.push_back("a row for every bubble");
  for (size_t i = 0; i < s.bubbles.size(); ++i) {
    const Vec2 b = s.bubbles[i];
    const std::string which = "bubble " + std::to_string(i);
    if (!contains(s.outline, b)) {
      out.push_back(which + " lies outside the tray");
      continue;
    }
    // The ring must lie on the flat face, the margin to spare.
    if (distanceToEdge(s.outline, b) < content::bubbleClearance(r) - 0.01f)
      out.push_back(which + " comes within the margin of the tray's edge");
    // Neighbouring rings may run into each other a little (the round
    // toy's always have); bubbles, and the holes under them, may not.
    for (size_t j = i + 1; j < s.bubbles.size(); ++j)
      if (glm::length(s.bubbles[j] - b) < 2 * (r + content::kRingReach) - 10)
        out.push_back(which + " overlaps bubble " + std::to_string(j));
    if (i < s.rowOf.size() && (s.rowOf[i] < 0 || size_t(s.rowOf[i]) >= s.rowColors.size()))
      out.push_back(which + " has a row without a colour");
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string all;
  for (auto& l : lines) all += l + "\n";
  return all;
}

class BuiltInShape : public ::testing::TestWithParam<size_t> {};

TEST_P(BuiltInShape, OutlineAndBubblesFitTogether) {
  const ToyShape& s = content::toyShapes()[GetParam()];
  EXPECT_EQ(joined(faultsOf(s)), "") << s.name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, BuiltInShape, ::testing::Range(size_t(0), content::toyShapes().size()),
                         [](const auto& info) { return content::cardName(content::toyShapes()[info.param]); });

// The checks above catch each way a shape goes wrong.
TEST(Catalogue, TheChecksCatchABadShape) {
  const ToyShape good = content::toyShapes()[3];
  ASSERT_EQ(joined(faultsOf(good)), "");
  struct Case {
    std::string name, fault;
    void (*spoil)(ToyShape&);
  };
  const std::vector<Case> cases{
      {"two points swapped", "the outline crosses itself",
       [](ToyShape& s) { std::swap(s.outline[2], s.outline[s.outline.size() / 2]); }},
      {"shrunk", "comes within the margin of the tray's edge",
       [](ToyShape& s) {
         for (Vec2& q : s.outline) q *= 0.8f;
         s.width *= 0.8f, s.height *= 0.8f;
       }},
      {"a bubble moved off the tray", "lies outside the tray",
       [](ToyShape& s) {
         s.bubbles[0] = {2000, 0};
       }},
      {"a bubble moved to the edge", "comes within the margin",
       [](ToyShape& s) { s.bubbles[0] = 0.97f * s.outline[0]; }},
      {"a bubble over another", "overlaps", [](ToyShape& s) { s.bubbles[1] = s.bubbles[0] + Vec2(40, 0); }},
      {"small bubbles", "too small for a finger", [](ToyShape& s) { s.bubbleRadius = 40; }},
      {"too few bubbles", "not 10 to 60",
       [](ToyShape& s) {
         s.bubbles.resize(4);
         s.rowOf.resize(4);
       }},
      {"a sharp spike", "bends too sharply",
       [](ToyShape& s) {
         // A spike out of the top, narrower than the rim is round.
         Vec2 top(0, -1e9f);
         size_t at = 0;
         for (size_t i = 0; i < s.outline.size(); ++i)
           if (s.outline[i].y > top.y) top = s.outline[i], at = i;
         s.outline.insert(s.outline.begin() + long(at) + 1, {top + Vec2(-6, 30), top + Vec2(-12, 0)});
         s.height += 30;
       }},
      {"turned the other way round", "not counter-clockwise",
       [](ToyShape& s) { std::reverse(s.outline.begin(), s.outline.end()); }},
  };
  for (const Case& c : cases) {
    ToyShape bad = good;
    c.spoil(bad);
    EXPECT_NE(joined(faultsOf(bad)).find(c.fault), std::string::npos) << c.name << ":\n" << joined(faultsOf(bad));
  }
}

TEST(Catalogue, HoldsTheToysPlayersAskForInEveryTheme) {
  const auto& shapes = content::toyShapes();
  EXPECT_GE(shapes.size(), 19u);
  std::set<std::string> names;
  std::set<content::Theme> themes;
  std::vector<float> areas;
  for (const auto& s : shapes) {
    EXPECT_TRUE(names.insert(s.name).second) << s.name << " twice";
    themes.insert(s.theme);
    areas.push_back(polygonArea(s.outline));
  }
  for (const char* wanted : {"Heart", "Star", "Octagon", "Triangle", "Cat", "Bear", "Butterfly", "Dinosaur", "Unicorn",
                             "Fish", "Ice Cream", "Rocket", "Avocado", "Rainbow"})
    EXPECT_EQ(names.count(wanted), 1u) << wanted;
  EXPECT_EQ(themes.size(), 5u) << "rainbow rows, pastel, neon, tie-dye and two-tone";
  // Distinct outlines, not one outline under several names.
  for (size_t i = 0; i < shapes.size(); ++i)
    for (size_t j = i + 1; j < shapes.size(); ++j)
      EXPECT_FALSE(shapes[i].outline.size() == shapes[j].outline.size() && std::fabs(areas[i] - areas[j]) < 1.0f)
          << shapes[i].name << " and " << shapes[j].name;
}

// Saved toys name their shape by its place in the catalogue and paint
// their parts by slot: the first three keep both, bubble for bubble.
TEST(Catalogue, TheFirstThreeToysKeepTheirPlacesAndSlots) {
  struct Old {
    const char* name;
    float radius;
    std::vector<Vec2> slots;
  };
  std::vector<Vec2> square, hexagon, round{{0, 0}};
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) square.push_back({(c - 1.5f) * 200, (1.5f - row) * 200});
  const int counts[3] = {3, 4, 3};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < counts[row]; ++c) hexagon.push_back({(c - 0.5f * (counts[row] - 1)) * 210, (1 - row) * 184.8f});
  for (int ring = 0; ring < 2; ++ring)
    for (int i = 0, n = 6 * (ring + 1); i < n; ++i) {
      float a = 6.2831853f * float(i) / float(n) + 1.5707963f;
      round.push_back((ring == 0 ? 165.0f : 325.0f) * Vec2(std::cos(a), std::sin(a)));
    }
  const std::vector<Old> olds{{"Square", 82, square}, {"Hexagon", 88, hexagon}, {"Round", 68, round}};
  for (size_t m = 0; m < olds.size(); ++m) {
    const ToyShape& s = content::toyShapes()[m];
    SCOPED_TRACE(olds[m].name);
    EXPECT_EQ(s.name, olds[m].name);
    EXPECT_EQ(s.bubbleRadius, olds[m].radius);
    ASSERT_EQ(s.bubbles.size(), olds[m].slots.size());
    for (size_t i = 0; i < s.bubbles.size(); ++i)
      EXPECT_LT(glm::length(s.bubbles[i] - olds[m].slots[i]), 0.01f) << "slot " << i;
  }
}

}  // namespace
