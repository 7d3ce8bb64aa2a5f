// The game's fonts on the real files: words are shaped (Arabic letters join,
// Devanagari makes its conjuncts), each character comes from a font that has
// it (kanji, kana and hangul from the CJK font), what no font has is
// refused, and what is drawn stays inside what is measured, so a label laid
// out headless is the label the renderer shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/TextDirection.h"
#include "engine/media/FontMetrics.h"
#include "engine/scene/TextLayout.h"

using namespace engine;

namespace {

struct Fonts : ::testing::Test {
  static FontMetrics& fonts() {
    FontMetrics* f = FontMetrics::shared();
    if (!f) throw std::runtime_error("the game's fonts do not open");
    return *f;
  }
  // The piece drawn alone on a canvas with room around it: its inked pixels.
  struct Drawn {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0, inked = 0, left = -1, right = -1;  // ink's columns, from the piece's box
  };
  static Drawn draw(const std::string& s, int px, bool bold = false) {
    constexpr int kMargin = 64;
    Drawn d;
    const int width = fonts().width(s, px, bold);
    d.w = width + 2 * kMargin;
    d.h = fonts().lineSkip(px, bold) + 2 * kMargin;
    d.rgba.assign(size_t(d.w) * d.h * 4, 0);
    fonts().draw(s, px, bold, d.rgba.data(), d.w, d.h, kMargin, kMargin);
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < d.w; ++x)
        if (d.rgba[(size_t(y) * d.w + x) * 4 + 3] > 0) {
          ++d.inked;
          if (d.left < 0 || x - kMargin < d.left) d.left = x - kMargin;
          d.right = std::max(d.right, x - kMargin + 1);
        }
    return d;
  }
  static int sumOfLetters(const std::vector<std::string>& letters, int px) {
    int sum = 0;
    for (auto& l : letters) sum += fonts().width(l, px, false);
    return sum;
  }
};

TEST_F(Fonts, WordsAreShapedAsTheirScriptsWriteThem) {
  // Three beh letters joined in one word are far narrower than the same
  // letters standing alone (their isolated forms), and so is the Devanagari
  // conjunct kssa against its ka, virama and ssa side by side.
  const std::string beh = "\xD8\xA8";
  EXPECT_LT(fonts().width(beh + beh + beh, 48, false), sumOfLetters({beh, beh, beh}, 48) * 3 / 4);
  const std::string ka = "\xE0\xA4\x95", virama = "\xE0\xA5\x8D", ssa = "\xE0\xA4\xB7";
  EXPECT_LT(fonts().width(ka + virama + ssa, 48, false), sumOfLetters({ka, virama, ssa}, 48));
  // The Latin text is not kerned, as the page's cut fonts are not: "AV" is
  // its two letters' advances.
  EXPECT_EQ(fonts().width("AV", 100, false), fonts().width("A", 100, false) + fonts().width("V", 100, false));
}

TEST_F(Fonts, EveryScriptOfTheGamesLanguagesShowsAndWhatNoFontHasIsRefused) {
  struct Case {
    const char* what;
    std::string text;
  };
  const std::vector<Case> shown = {
      {"Latin", "Berry \xC3\x87\xC3\xB1\xC3\xA3\xC3\xBC\xC3\x9F\xC4\x9F\xC4\xB0"},
      {"Cyrillic", "\xD0\x97\xD0\xB2\xD0\xB5\xD0\xB7\xD0\xB4\xD0\xB0"},
      {"Arabic", "\xD9\x86\xD8\xAC\xD9\x85\xD8\xA9"},
      {"Devanagari", "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87"},
      {"kanji and kana", "\xE6\x98\x9F\xE3\x81\xBB\xE3\x81\x97\xE3\x83\x9B\xE3\x82\xB7"},
      {"hangul", "\xEB\xB3\x84"},
  };
  for (const Case& c : shown) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(fonts().firstUnshown(c.text), 0u);
    Drawn d = draw(c.text, 48);
    EXPECT_GT(d.inked, 100);
  }
  // Egyptian hieroglyphs are in none of the game's fonts.
  EXPECT_EQ(fonts().firstUnshown("ab\xE6\x98\x9F\xF0\x93\x80\x80z"), 0x13000u);
  EXPECT_FALSE(fonts().shows(0x13000));
  // The kanji comes from the CJK font, not as the Latin font's box: two
  // different kanji draw differently, where two boxes would be the same.
  EXPECT_NE(draw("\xE6\x98\x9F", 48).rgba, draw("\xE6\x9C\x88", 48).rgba);
}

TEST_F(Fonts, WhatIsDrawnStaysInsideWhatIsMeasured) {
  const std::vector<std::pair<std::string, int>> cases = {
      {"Top Countries", 30},
      {"Sound off", 120},  // the f's ink reaches past its advance
      {"\xD9\x86\xD8\xAC\xD9\x85\xD8\xA9 \xD8\xB3\xD8\xB9\xD9\x8A\xD8\xAF\xD8\xA9", 56},
      {"\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87", 56},
      {"\xE6\x98\x9F\xEB\xB3\x84 Pop", 56},
      {"\xFF\xFE broken", 30},
  };
  for (auto& [text, px] : cases) {
    SCOPED_TRACE(text);
    for (bool bold : {false, true}) {
      Drawn d = draw(text, px, bold);
      ASSERT_GT(d.inked, 0);
      EXPECT_GE(d.left, 0);
      EXPECT_LE(d.right, fonts().width(text, px, bold));
    }
  }
}

TEST_F(Fonts, APieceReadsInItsOwnDirection) {
  // "Salam Pop" reads from the right, so "Pop" is drawn at its left end; in
  // "Pop Salam" too, where it comes first from the left. Either way the
  // left end is "Pop" drawn alone, pixel for pixel.
  const std::string salam = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";
  const Drawn pop = draw("Pop", 64);
  const int popWidth = fonts().width("Pop", 64, false);
  for (const std::string& text : {salam + " Pop", "Pop " + salam}) {
    SCOPED_TRACE(text);
    const Drawn d = draw(text, 64);
    ASSERT_EQ(d.h, pop.h);
    int differ = 0;
    for (int y = 0; y < d.h; ++y)
      for (int x = 0; x < 64 + popWidth; ++x)
        differ += d.rgba[(size_t(y) * d.w + x) * 4 + 3] != pop.rgba[(size_t(y) * pop.w + x) * 4 + 3];
    EXPECT_EQ(differ, 0);
  }
  std::vector<SizedRun> runs = {{salam, 64}};
  EXPECT_TRUE(layoutText(runs, false, 0, 64, fonts()).rightToLeft);
}

}  // namespace
