// The headless text measurer against the renderer's own: the same strings,
// sizes and wrap widths laid out over stb_truetype and over SDL_ttf give
// the same lines, the same heights and widths within a pixel, so a layout
// check made headless holds for what the window draws.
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
  backends::gl::TextCache ttf;
  std::string error;
  ASSERT_TRUE(ttf.init(error)) << error;
  auto stb = FontMetrics::open();
  ASSERT_TRUE(stb) << stb.error();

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
    LaidText want = layoutText(runs, c.bold, c.wrap, runs.front().px, ttf);
    LaidText got = layoutText(runs, c.bold, c.wrap, runs.front().px, **stb);
    ASSERT_EQ(lineTexts(got), lineTexts(want));
    EXPECT_EQ(got.height, want.height);
    EXPECT_NEAR(got.width, want.width, 1);
    for (size_t i = 0; i < want.lines.size(); ++i) {
      EXPECT_EQ(got.lines[i].ascent, want.lines[i].ascent) << "line " << i;
      EXPECT_NEAR(got.lines[i].width, want.lines[i].width, 1) << "line " << i;
    }
  }
}

TEST(TextMeasure, MissingFontsSayWhatToInstall) {
  setenv("POPIT_FONT_DIR", "/no/such/fonts", 1);
  auto stb = FontMetrics::open();
  unsetenv("POPIT_FONT_DIR");
  ASSERT_FALSE(stb);
  EXPECT_NE(stb.error().find("fonts-dejavu-core"), std::string::npos) << stb.error();
}

}  // namespace
