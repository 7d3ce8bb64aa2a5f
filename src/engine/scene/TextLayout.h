#pragma once
// Where a label's words go: its runs broken into lines at a wrap width.
// The renderer lays out what it draws with this, and a headless measurer
// (engine/media/FontMetrics.h) with the same fonts gets the same lines, so a
// test can tell without a window whether a label fits its rectangle.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Media.h"

namespace engine {

class Engine;
class Text;

// A run of a label in screen pixels (markup already taken out).
struct SizedRun {
  std::string_view text;
  int px = 1;
};

// A word with the spaces after it, in one size, at `x` on its line (from the
// line's left end: a right-to-left line puts its first word at the right).
struct LaidPiece {
  std::string_view text;
  int px = 1;
  int x = 0, width = 0;  // width with the trailing spaces
};

struct LaidLine {
  std::vector<LaidPiece> pieces;
  int width = 0;  // without the last piece's trailing spaces
  int ascent = 0, height = 0;
};

struct LaidText {
  std::vector<LaidLine> lines;  // pieces in reading order
  int width = 0, height = 0;    // widest line; the lines' heights together
  bool rightToLeft = false;     // the paragraph's direction: its first strong letter's
};

// Breaks `runs` into lines: at each '\n', and before a word that would end
// past `wrapWidth` (0: never), unless it is the first on its line, so a word
// wider than the wrap width stands alone and overflows. `emptyPx` sizes a
// line with nothing on it. The words of a line are placed in the order they
// are shown: right to left in a right-to-left paragraph, where a run of
// left-to-right words keeps its order (and the other way round).
LaidText layoutText(const std::vector<SizedRun>& runs, bool bold, int wrapWidth, int emptyPx, FontMeasure& fonts);

// As layoutText, then, while the text is wider than `wrapWidth` or taller
// than `boxHeight` and its scale is above `minScale`, smaller: the runs' and
// `emptyPx`'s sizes shrink together (the runs are changed in place).
LaidText layoutFitted(std::vector<SizedRun>& runs, bool bold, int wrapWidth, int boxHeight, int emptyPx, float minScale,
                      FontMeasure& fonts);

// A label as it is drawn now: its runs at the canvas's scale, wrapped at
// its rectangle's width, with that rectangle (screen pixels).
struct LabelLayout {
  LaidText text;
  Rect rect;
  int wrapWidth = 0;
};
LabelLayout layoutLabel(Engine& engine, const Text& label, FontMeasure& fonts);

}  // namespace engine
