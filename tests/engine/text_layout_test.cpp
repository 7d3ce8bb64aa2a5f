// Line breaking of labels over a font whose every character is px/2 wide:
// where words wrap, what a word wider than the wrap does, and how trailing
// spaces, empty lines and mixed sizes count.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/TextLayout.h"

using namespace engine;

namespace {

struct HalfEm : FontMeasure {
  int width(std::string_view s, int px, bool bold) override { return int(s.size()) * px / 2 + (bold ? 1 : 0); }
  int ascent(int px, bool) override { return px; }
  int lineSkip(int px, bool) override { return px + px / 4; }
};

struct LayoutCase {
  const char* name;
  std::vector<SizedRun> runs;
  int wrap;
  std::vector<std::string> lines;
  int width, height;
};

class TextLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayoutCases, BreaksAsDrawn) {
  const LayoutCase& c = GetParam();
  HalfEm font;
  LaidText t = layoutText(c.runs, false, c.wrap, 20, font);
  std::vector<std::string> lines;
  for (auto& l : t.lines) {
    std::string s;
    for (auto& p : l.pieces) s += p.text;
    lines.push_back(s);
  }
  EXPECT_EQ(lines, c.lines);
  EXPECT_EQ(t.width, c.width);
  EXPECT_EQ(t.height, c.height);
}

// 20 px: 10 a character, 25 a line.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutCases,
    ::testing::Values(
        LayoutCase{"NoWrap", {{"more apps", 20}}, 0, {"more apps"}, 90, 25},
        LayoutCase{"WrapsBeforeTheWordThatWouldEndPast", {{"more apps", 20}}, 80, {"more ", "apps"}, 40, 50},
        // "more " is 50 wide, but its space needs no room at the end.
        LayoutCase{"TrailingSpaceNeedsNoRoom", {{"ab more ", 20}}, 70, {"ab more "}, 70, 25},
        LayoutCase{
            "AWordWiderThanTheWrapStandsAlone", {{"a wonderful day", 20}}, 60, {"a ", "wonderful ", "day"}, 90, 75},
        LayoutCase{"BreaksAndAnEmptyLine", {{"ab\n\ncd", 20}}, 0, {"ab", "", "cd"}, 20, 75},
        LayoutCase{"NothingIsOneEmptyLine", {}, 100, {""}, 0, 25},
        LayoutCase{"TheTallestRunSetsTheLine", {{"30:", 40}, {"00", 20}}, 0, {"30:00"}, 80, 50}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextLayout, PiecesSitWhereThePenIs) {
  HalfEm font;
  LaidText t = layoutText({{"big ", 40}, {"small", 20}}, false, 0, 20, font);
  ASSERT_EQ(t.lines.size(), 1u);
  ASSERT_EQ(t.lines[0].pieces.size(), 2u);
  EXPECT_EQ(t.lines[0].pieces[1].x, 80);
  EXPECT_EQ(t.lines[0].ascent, 40);
}

}  // namespace
