// The headless text measurer against the renderer's own: the same strings,
// sizes and wrap widths laid out over the fonts a test opens and over the
// renderer's text cache give the same lines, heights and widths, to the
// pixel, so a layout check made headless holds for what the window draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "backends/gl/TextCache.h"
#include "engine/media/FontMetrics.h"
#include "engine/scene/TextLayout.h"

using namespace engine;

namespace {

struct MeasureCase {
  std::vector<std::pair<const char*, int>> runs;  // text, pixels
  bool bold;
  int wrap;
};

std::vector<std::string> lineTexts(const LaidText& t) {
  std::vector<std::string> out;
  for (auto& l : t.lines) {
    std::string s;
    for (auto& p : l.pieces) s += p.text;
    out.push_back(s);
  }
  return out;
}

TEST(TextMeasure, HeadlessFontsMeasureAsTheRenderersDo) {
  backends::gl::TextCache drawn;
  std::string error;
  ASSERT_TRUE(drawn.init(error)) << error;
  auto headless = FontMetrics::open();
  ASSERT_TRUE(headless) << headless.error();

  const std::vector<MeasureCase> cases = {
      {{{"Hexagon", 22}}, true, 0},
      {{{"Top Countries", 30}}, true, 0},  // T and C hang left of their advance
      {{{"Your pops go to your country's score.", 20}}, false, 0},
      {{{"press \xC2\xB7 flip \xC2\xB7 relax", 26}}, false, 0},  // beyond ASCII
      {{{"Start over with a new shape?", 26}}, true, 300},
      {{{"Drag over the bubbles to pop them.\nPop a whole side and it flips!", 21}}, false, 390},
      {{{"Pop every bubble before the clock runs out", 40}}, false, 1000},
      {{{"30:", 110}, {"00", 60}}, true, 0},  // runs of two sizes on one line
      {{{"Wavy AV To", 150}}, false, 0},      // no kerning on either side
      {{{"\xD9\x86\xD8\xAC\xD9\x85\xD8\xA9 \xD8\xB3\xD8\xB9\xD9\x8A\xD8\xAF\xD8\xA9", 56}}, true, 200},
      {{{"\xE6\x98\x9F\xE3\x81\xBB\xE3\x81\x97 \xEB\xB3\x84 "
         "\xE0\xA4\xA8\xE0\xA4\xAE\xE0\xA4\xB8\xE0\xA5\x8D\xE0\xA4\xA4\xE0\xA5\x87",
         48}},
       false,
       0},
      {{{"More Apps", 52}}, true, 270},
      {{{"Berry\n\nSky ", 56}}, true, 0},     // an empty line, trailing space
      {{{"\xFF\xFE broken", 30}}, false, 0},  // bytes that are no UTF-8
      {{{"Sound off", 120}}, false, 0},       // the last f's ink reaches past its advance
  };
  for (const MeasureCase& c : cases) {
    std::vector<SizedRun> runs;
    std::string all;
    for (auto& [text, px] : c.runs) {
      runs.push_back({text, px});
      all += text;
    }
    SCOPED_TRACE(all);
    LaidText want = layoutText(runs, c.bold, c.wrap, runs.front().px, drawn);
    LaidText got = layoutText(runs, c.bold, c.wrap, runs.front().px, **headless);
    ASSERT_EQ(lineTexts(got), lineTexts(want));
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.rightToLeft, want.rightToLeft);
    for (size_t i = 0; i < want.lines.size(); ++i) {
      EXPECT_EQ(got.lines[i].ascent, want.lines[i].ascent) << "line " << i;
      EXPECT_EQ(got.lines[i].width, want.lines[i].width) << "line " << i;
      for (size_t k = 0; k < want.lines[i].pieces.size(); ++k)
        EXPECT_EQ(got.lines[i].pieces[k].x, want.lines[i].pieces[k].x) << "line " << i << " piece " << k;
    }
  }
}

TEST(TextMeasure, MissingFontsSayWhatToInstall) {
  setenv("POPIT_FONT_DIR", "/no/such/fonts", 1);
  auto fonts = FontMetrics::open();
  unsetenv("POPIT_FONT_DIR");
  ASSERT_FALSE(fonts);
  EXPECT_NE(fonts.error().find("fonts-dejavu-core"), std::string::npos) << fonts.error();
}

}  // namespace
