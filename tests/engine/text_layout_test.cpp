// Line breaking of labels over a font whose every character is px/2 wide:
// where words wrap, what a word wider than the wrap does, and how trailing
// spaces, empty lines and mixed sizes count.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/TextDirection.h"
#include "engine/scene/TextLayout.h"
#include "engine/scene/UI.h"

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
        LayoutCase{"TheTallestRunSetsTheLine", {{"30:", 40}, {"00", 20}}, 0, {"30:00"}, 80, 50},
        // Japanese has no spaces: it breaks between letters (30 px each, three
        // bytes), but never before a small kana or a closing mark.
        LayoutCase{"JapaneseBreaksBetweenLetters",
                   {{"\u304a\u3082\u3061\u3083\u3092\u3051\u3059", 20}},
                   100,
                   {"\u304a\u3082", "\u3061\u3083\u3092", "\u3051\u3059"},
                   90,
                   75},
        LayoutCase{"NoLineStartsWithAFullStop",
                   {{"\u306d\u3053\u3002\u3044\u306c", 20}},
                   60,
                   {"\u306d", "\u3053\u3002", "\u3044\u306c"},
                   60,
                   75}),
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

namespace {

// A label that shrinks to fit: with characters px/2 wide and lines 1.25 px
// tall, "aaaa bbbb cccc" at 40 px is 280 px on one line.
struct FitCase {
  const char* name;
  int wrap, boxHeight;
  float minScale;
  int px;        // the size it is laid out at
  size_t lines;  // in how many lines
};

void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

class TextFitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(TextFitCases, ShrinksUntilItFitsOrReachesItsSmallest) {
  const FitCase& c = GetParam();
  HalfEm font;
  std::vector<SizedRun> runs{{"aaaa bbbb cccc", 40}};
  LaidText t = layoutFitted(runs, false, c.wrap, c.boxHeight, 40, c.minScale, font);
  EXPECT_EQ(runs[0].px, c.px);
  EXPECT_EQ(t.lines.size(), c.lines);
  if (runs[0].px > int(40 * c.minScale) + 1) {
    EXPECT_LE(t.width, c.wrap);
    EXPECT_LE(t.height, c.boxHeight);
  }
}

INSTANTIATE_TEST_SUITE_P(Fits, TextFitCases,
                         ::testing::Values(FitCase{"FitsAsItIs", 300, 60, 0.5f, 40, 1},  // nothing to do
                                           FitCase{"NotAskedToShrink", 100, 60, 1.0f, 40, 3},
                                           // two lines of 40 px are 100 px tall: shrinks until it goes on one line
                                           FitCase{"TooTallShrinks", 200, 60, 0.3f, 26, 1},
                                           // a word wider than the box shrinks until it fits its width
                                           FitCase{"TooWideShrinks", 60, 200, 0.3f, 29, 3},
                                           // and stops at the smallest size, overflowing
                                           FitCase{"StopsAtTheSmallest", 60, 30, 0.75f, 30, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Where a line's words go by direction, over the same half-em font (each
// Arabic letter is two bytes: 20 px at 20 px). Words are named by their
// first letter; "x" is each piece's position in the line.
struct DirectionCase {
  const char* name;
  const char* text;
  bool rightToLeft;
  std::vector<int> x;  // each piece's, in reading order
};

void PrintTo(const DirectionCase& c, std::ostream* out) { *out << c.name; }

class TextDirectionCases : public ::testing::TestWithParam<DirectionCase> {};

TEST_P(TextDirectionCases, WordsAreShownInTheirOrder) {
  const DirectionCase& c = GetParam();
  HalfEm font;
  LaidText t = layoutText({{c.text, 20}}, false, 0, 20, font);
  EXPECT_EQ(t.rightToLeft, c.rightToLeft);
  ASSERT_EQ(t.lines.size(), 1u);
  std::vector<int> x;
  for (auto& p : t.lines[0].pieces) x.push_back(p.x);
  EXPECT_EQ(x, c.x);
}

// "\xD8\xB3\xD9\x84 " (seen lam, space) is 50 px, "ab " 30 px.
INSTANTIATE_TEST_SUITE_P(
    Directions, TextDirectionCases,
    ::testing::Values(
        DirectionCase{"LatinFromTheLeft", "ab cd ef", false, {0, 30, 60}},
        // 140 wide without the last space: the first word (its space on its left) ends at the right end
        DirectionCase{"ArabicFromTheRight", "\xD8\xB3\xD9\x84 \xD8\xB3\xD9\x84 \xD8\xB3\xD9\x84", true, {90, 40, 0}},
        // a Latin run inside Arabic keeps its order, as a group from the right,
        // each word's space on its left (between it and the word read before)
        DirectionCase{"LatinInsideArabic", "\xD8\xB3\xD9\x84 ab cd \xD8\xB3\xD9\x84", true, {100, 50, 80, 0}},
        // "13 letters left": one space on either side of the number
        DirectionCase{"ANumberBetweenArabicWords", "\xD8\xB3\xD9\x84 12 \xD8\xB3\xD9\x84", true, {70, 50, 0}},
        // Arabic words inside a Latin line: reversed as a group
        DirectionCase{"ArabicInsideLatin", "ab \xD8\xB3\xD9\x84 \xD8\xB3\xD9\x84 cd", false, {0, 80, 30, 130}},
        // digits take the paragraph's direction
        DirectionCase{"DigitsInArabic", "\xD8\xB3\xD9\x84 12", true, {20, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextDirection, FirstStrongLetterSetsTheParagraph) {
  EXPECT_TRUE(readsRightToLeft("12 \xD8\xB3 ab"));
  EXPECT_FALSE(readsRightToLeft("12 ab \xD8\xB3"));
  EXPECT_FALSE(readsRightToLeft("\xE6\x98\x9F \xD8\xB3"));     // a kanji is left to right
  EXPECT_FALSE(readsRightToLeft("\xE0\xA4\x95\xE0\xA5\x8D"));  // and so is Devanagari
  EXPECT_FALSE(readsRightToLeft("!? 42"));                     // nothing strong: left to right
  Text label;
  label.align = TextAlign::Left;
  label.text = "<size=30>\xD8\xB3\xD9\x84</size>";
  EXPECT_EQ(label.shownAlign(), TextAlign::Right);
  label.text = "Pop";
  EXPECT_EQ(label.shownAlign(), TextAlign::Left);
}

}  // namespace
