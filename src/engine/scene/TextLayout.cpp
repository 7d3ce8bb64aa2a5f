#include "engine/scene/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/scene/UI.h"

namespace engine {

namespace {

std::string_view withoutTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

struct Piece {
  std::string_view text;
  int px;
  bool lineBreak;
};

}  // namespace

LaidText layoutText(const std::vector<SizedRun>& runs, bool bold, int wrapWidth, int emptyPx, FontMeasure& fonts) {
  // Words with the spaces after them, and line breaks, in the sizes of their runs.
  std::vector<Piece> pieces;
  for (const SizedRun& run : runs) {
    const std::string_view s = run.text;
    const int px = std::max(1, run.px);
    size_t start = 0;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\n') {
        if (i > start) pieces.push_back({s.substr(start, i - start), px, false});
        pieces.push_back({{}, px, true});
        start = i + 1;
      } else if (s[i] != ' ' && i > start && (s[i - 1] == ' ' || (s[i - 1] == '-' && i >= start + 2))) {
        // A word ends after its trailing spaces, and a line may break after
        // the hyphen inside a word ("Saint-Vincent-et-les-Grenadines").
        pieces.push_back({s.substr(start, i - start), px, false});
        start = i;
      }
    }
    if (s.size() > start) pieces.push_back({s.substr(start), px, false});
  }

  LaidText out;
  out.lines.emplace_back();
  for (const Piece& p : pieces) {
    LaidLine* line = &out.lines.back();
    if (p.lineBreak) {
      line->ascent = std::max(line->ascent, fonts.ascent(p.px, bold));
      line->height = std::max(line->height, fonts.lineSkip(p.px, bold));
      out.lines.emplace_back();
      continue;
    }
    const int w = fonts.width(p.text, p.px, bold);
    // Trailing spaces need no room at the end of a line.
    if (wrapWidth > 0 && !line->pieces.empty() && line->width + w > wrapWidth &&
        line->width + fonts.width(withoutTrailingSpaces(p.text), p.px, bold) > wrapWidth) {
      out.lines.emplace_back();
      line = &out.lines.back();
    }
    line->pieces.push_back({p.text, p.px, line->width, w});
    line->width += w;
    line->ascent = std::max(line->ascent, fonts.ascent(p.px, bold));
    line->height = std::max(line->height, fonts.lineSkip(p.px, bold));
  }
  for (LaidLine& l : out.lines) {
    if (l.height == 0) {  // an empty line: after a break, or no text at all
      l.ascent = fonts.ascent(std::max(1, emptyPx), bold);
      l.height = fonts.lineSkip(std::max(1, emptyPx), bold);
    }
    if (!l.pieces.empty()) {
      // Trailing spaces do not count for alignment.
      const LaidPiece& last = l.pieces.back();
      l.width -= last.width - fonts.width(withoutTrailingSpaces(last.text), last.px, bold);
    }
    out.width = std::max(out.width, l.width);
    out.height += l.height;
  }
  return out;
}

LaidText layoutFitted(std::vector<SizedRun>& runs, bool bold, int wrapWidth, int boxHeight, int emptyPx, float minScale,
                      FontMeasure& fonts) {
  LaidText laid = layoutText(runs, bold, wrapWidth, emptyPx, fonts);
  if (minScale >= 1.0f || wrapWidth <= 0 || boxHeight <= 0) return laid;
  std::vector<int> sizes;
  for (const SizedRun& run : runs) sizes.push_back(run.px);
  float scale = 1.0f;
  // A text made smaller keeps a pixel or two clear of its box: the window's
  // widths may be a pixel off the measured ones, and a line just as wide as
  // its box could wrap there.
  constexpr int kClear = 2;
  while ((laid.width > wrapWidth - kClear || laid.height > boxHeight) && scale > minScale) {
    scale = std::max(minScale, scale * 0.92f);
    for (size_t i = 0; i < runs.size(); ++i) runs[i].px = std::max(1, int(std::lround(float(sizes[i]) * scale)));
    laid = layoutText(runs, bold, wrapWidth, std::max(1, int(std::lround(float(emptyPx) * scale))), fonts);
  }
  return laid;
}

LabelLayout layoutLabel(Engine& engine, const Text& label, FontMeasure& fonts) {
  LabelLayout out;
  const Canvas* canvas = nullptr;
  for (const Object* o = &label.object(); o && !canvas; o = o->parent()) canvas = o->get<Canvas>();
  if (!canvas) return out;
  // As the draw list hands the text to the renderer: sizes at the canvas's
  // scale, rounded to whole pixels, wrapped at the rectangle's whole width.
  const float scale = canvas->scaleFor(engine.screenSize());
  out.rect = uiScreenRect(engine, label.object());
  out.wrapWidth = int(std::floor(out.rect.w));
  std::vector<SizedRun> runs;
  for (const TextRun& run : label.runs()) runs.push_back({run.text, int(std::lround(run.size * scale))});
  const int emptyPx = int(std::lround(label.fontSize * scale));
  const float minScale = label.minFontSize > 0.0f && label.fontSize > 0.0f ? label.minFontSize / label.fontSize : 1.0f;
  out.text = layoutFitted(runs, label.bold, out.wrapWidth, int(std::floor(out.rect.h)), emptyPx, minScale, fonts);
  return out;
}

}  // namespace engine
