/*
 * Turns the texts of a draw list into GL textures, setting each distinct label once and handing it
 * out again on later frames. get() builds a key from the text and its settings; on a miss render()
 * lays the runs out, draws them on one reused canvas and uploads it. The layout measures through
 * this same object, whose size methods pass on to the fonts, so init() must succeed first. Making
 * and deleting labels needs the GL context current, in the destructor too.
 */
#include "backends/gl/TextCache.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace backends::gl {

using namespace engine;

namespace {

constexpr int kMaxLabelSide = 4096;

}  // namespace

TextCache::~TextCache() {
  for (auto& [key, label] : labels_) glDeleteTextures(1, &label.texture);
}

bool TextCache::init(std::string& error) {
  fonts_ = TextFonts::open(error);
  return fonts_ != nullptr;
}

const TextCache::Label* TextCache::get(const DrawList& list, const TextDraw& text, int wrapWidth, long long frame) {
  if (text.sourceLength == 0) return nullptr;
  // The text, then what else shapes its label as raw bytes: no formatting per frame.
  key_.assign(list.source(text));
  key_ += '\x1f';
  auto put = [this](const auto& v) { key_.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(text.fontSize);
  put(text.scale);
  put(int32_t(wrapWidth));
  put(char(text.bold));
  put(char(text.align));
  if (text.minScale < 1.0f) {  // a label that shrinks to fit depends on its box too
    put(text.minScale);
    put(int32_t(text.boxHeight));
  }
  auto it = labels_.find(key_);
  if (it == labels_.end()) {
    Label label;
    // Blank text, or a size the fonts lack, leaves texture 0; that label is stored too, so it is
    // not laid out again each frame.
    render(list, text, wrapWidth, label);
    it = labels_.emplace(key_, label).first;
  }
  it->second.lastUsed = frame;
  return it->second.texture ? &it->second : nullptr;
}

void TextCache::evict(long long frame, long long keepFrames) {
  for (auto it = labels_.begin(); it != labels_.end();) {
    // With keepFrames 240, a label last used in frame 100 survives frame 340 and goes in frame
    // 341, ending any pointer get() gave for it.
    if (frame - it->second.lastUsed > keepFrames) {
      glDeleteTextures(1, &it->second.texture);
      it = labels_.erase(it);
    } else {
      ++it;
    }
  }
}

bool TextCache::fontsChanged() {
  if (!fonts_ || fonts_->generation() == fontGeneration_) return false;
  fontGeneration_ = fonts_->generation();
  for (auto& [key, label] : labels_) glDeleteTextures(1, &label.texture);
  labels_.clear();
  return true;
}

int TextCache::width(std::string_view utf8, int px, bool bold) { return fonts_->width(utf8, px, bold); }

int TextCache::ascent(int px, bool bold) { return fonts_->ascent(px, bold); }

int TextCache::lineSkip(int px, bool bold) { return fonts_->lineSkip(px, bold); }

bool TextCache::render(const DrawList& list, const TextDraw& text, int wrapWidth, Label& out) {
  const bool bold = text.bold;
  std::vector<SizedRun> runs;
  for (uint32_t r = text.firstRun; r < text.firstRun + text.runCount; ++r) {
    const TextRunDraw& run = list.textRuns[r];
    int px = std::max(1, int(std::lround(run.pixelSize)));
    if (!fonts_->has(px, bold)) return false;
    runs.push_back({list.text(run), px});
  }
  const int emptyPx = std::max(1, int(std::lround(text.fontSize * text.scale)));
  if (!fonts_->has(emptyPx, bold)) return false;
  const LaidText laid = layoutFitted(runs, bold, wrapWidth, text.boxHeight, emptyPx, text.minScale, *this);
  if (laid.width <= 0 || laid.height <= 0) return true;  // only spaces
  const int width = std::min(laid.width, kMaxLabelSide);
  const int height = std::min(laid.height, kMaxLabelSide);

  canvas_.assign(size_t(width) * height * 4, 0);
  int y = 0;
  for (const LaidLine& l : laid.lines) {
    // On a canvas 200 wide, a line of 120 starts at 0, 80 or 40 for left, right or centre.
    const int x0 = text.align == TextAlign::Left    ? 0
                   : text.align == TextAlign::Right ? width - l.width
                                                    : (width - l.width) / 2;
    for (const LaidPiece& p : l.pieces) {
      if (p.text.find_first_not_of(' ') == std::string_view::npos) continue;
      // Pieces of different sizes share one baseline: with a line ascent of 30, a piece whose
      // ascent is 20 has its top 10 pixels lower.
      fonts_->draw(p.text, p.px, bold, canvas_.data(), width, height, x0 + p.x,
                   y + l.ascent - fonts_->ascent(p.px, bold));
    }
    y += l.height;
  }

  ++made_;
  glGenTextures(1, &out.texture);
  glBindTexture(GL_TEXTURE_2D, out.texture);
  // No mipmaps are uploaded, and GL's default minifying filter would need them.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are width * 4 bytes, so an alignment of 4 expects no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas_.data());
  out.width = width;
  out.height = height;
  return true;
}

}  // namespace backends::gl
