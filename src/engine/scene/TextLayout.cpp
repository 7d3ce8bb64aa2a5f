#include "engine/scene/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "engine/core/Engine.h"
#include "engine/core/TextDirection.h"
#include "engine/scene/UI.h"

namespace engine {

namespace {

std::string_view withoutTrailingSpaces(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The character whose bytes start at `i` (a byte that continues one is 0).
uint32_t codePointAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return k < s.size() ? uint32_t(static_cast<unsigned char>(s[k])) : 0u; };
  const uint32_t c = b(i);
  if (c < 0x80) return c;
  if (c < 0xC0) return 0;
  if (c < 0xE0) return ((c & 0x1F) << 6) | (b(i + 1) & 0x3F);
  if (c < 0xF0) return ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
  return ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) | (b(i + 3) & 0x3F);
}

// Japanese and Chinese put no spaces between words: a line may break between
// any two of their letters, though not before a closing mark, a small kana or
// the long-vowel mark, nor after an opening one.
bool ideographic(uint32_t c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF01 && c <= 0xFF60);
}
bool staysAfter(uint32_t c) {  // may not start a line
  static constexpr std::u32string_view kMarks =
      U"\u3001\u3002\u30fb\u30fc\u3005\u300d\u300f\u3011\uff09\uff01\uff1f\uff1a\uff0c\uff0e\u3041\u3043\u3045"
      U"\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee"
      U"\u309d\u309e\u30fd\u30fe)]}!?:;,.";
  return kMarks.find(char32_t(c)) != std::u32string_view::npos;
}
bool staysBefore(uint32_t c) {  // may not end a line
  return c == 0x300C || c == 0x300E || c == 0x3010 || c == 0xFF08 || c == '(' || c == '[';
}
bool breaksBetween(uint32_t before, uint32_t after) {
  if (before == 0 || after == 0 || before == ' ' || after == ' ') return false;
  if (!ideographic(before) && !ideographic(after)) return false;
  return !staysAfter(after) && !staysBefore(before);
}

struct Piece {
  std::string_view text;
  int px;
  bool lineBreak;
};

// Moves a line's pieces to where they are shown. Left to right, a piece
// starts where the one before it ends; right to left, the first ends at the
// line's right end, and each piece's trailing spaces are on its left (as it
// is shaped), so the last one's hang out past the start. A left-to-right
// piece there (a number, a Latin word) is drawn its spaces' width further
// right, so that its trailing spaces too come on its left, between it and
// the word it is read before.
void placeInShownOrder(LaidLine& line, bool rightToLeft, FontMeasure& fonts, bool bold) {
  std::vector<TextDirection> directions;
  bool mixed = rightToLeft;
  for (const LaidPiece& p : line.pieces) {
    directions.push_back(firstStrong(p.text));
    mixed = mixed || directions.back() == TextDirection::RightToLeft;
  }
  if (!mixed) return;  // the pieces are where they are shown already
  const std::vector<size_t> order = visualOrder(directions, rightToLeft);
  if (rightToLeft) {
    int right = line.width;
    for (size_t k = order.size(); k-- > 0;) {
      LaidPiece& p = line.pieces[order[k]];
      right -= p.width;
      p.x = right;
      if (directions[order[k]] != TextDirection::RightToLeft && p.text.size() && p.text.back() == ' ')
        p.x += p.width - fonts.width(withoutTrailingSpaces(p.text), p.px, bold);
    }
  } else {
    int x = 0;
    for (size_t k : order) {
      line.pieces[k].x = x;
      x += line.pieces[k].width;
    }
  }
}

}  // namespace

LaidText layoutText(const std::vector<SizedRun>& runs, bool bold, int wrapWidth, int emptyPx, FontMeasure& fonts) {
  // Words with the spaces after them, and line breaks, in the sizes of their runs.
  std::vector<Piece> pieces;
  for (const SizedRun& run : runs) {
    const std::string_view s = run.text;
    const int px = std::max(1, run.px);
    size_t start = 0;
    uint32_t previous = 0;  // the character before the one at i
    for (size_t i = 0; i < s.size(); ++i) {
      const uint32_t here = codePointAt(s, i);
      if (here == 0) continue;  // inside a character
      const uint32_t before = previous;
      previous = here;
      if (s[i] == '\n') {
        if (i > start) pieces.push_back({s.substr(start, i - start), px, false});
        pieces.push_back({{}, px, true});
        start = i + 1;
      } else if (s[i] != ' ' && i > start && (s[i - 1] == ' ' || (s[i - 1] == '-' && i >= start + 2))) {
        // A word ends after its trailing spaces, and a line may break after
        // the hyphen inside a word ("Saint-Vincent-et-les-Grenadines").
        pieces.push_back({s.substr(start, i - start), px, false});
        start = i;
      } else if (i > start && breaksBetween(before, here)) {
        pieces.push_back({s.substr(start, i - start), px, false});
        start = i;
      }
    }
    if (s.size() > start) pieces.push_back({s.substr(start), px, false});
  }

  LaidText out;
  for (const SizedRun& run : runs)
    if (TextDirection d = firstStrong(run.text); d != TextDirection::Neutral) {
      out.rightToLeft = d == TextDirection::RightToLeft;
      break;
    }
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
  for (LaidLine& l : out.lines) placeInShownOrder(l, out.rightToLeft, fonts, bold);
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
  // The nearest canvas at or above the label counts; with none, the result stays empty, without
  // even a blank line.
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
  // A ratio, so the canvas's scale cancels out: a minimum of 12 for a font size of 24 lets every
  // run shrink to half. With no minimum set it is 1, which turns shrinking off.
  const float minScale = label.minFontSize > 0.0f && label.fontSize > 0.0f ? label.minFontSize / label.fontSize : 1.0f;
  out.text = layoutFitted(runs, label.bold, out.wrapWidth, int(std::floor(out.rect.h)), emptyPx, minScale, fonts);
  return out;
}

}  // namespace engine
