#include "backends/gl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/media/FontMetrics.h"

namespace backends::gl {

using namespace engine;

namespace {

constexpr int kMaxLabelSide = 4096;

}  // namespace

TextCache::~TextCache() {
  for (auto& [key, label] : labels_) glDeleteTextures(1, &label.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (started_) TTF_Quit();
}

bool TextCache::init(std::string& error) {
  regularPath_ = engine::findDejaVu(false);
  boldPath_ = engine::findDejaVu(true);
  if (regularPath_.empty()) {
    error = "no font: DejaVuSans.ttf is not on this system (install fonts-dejavu-core)";
    return false;
  }
  if (boldPath_.empty()) boldPath_ = regularPath_;
  if (TTF_Init() != 0) {
    error = std::string("SDL_ttf does not start: ") + TTF_GetError() + " (install libsdl2-ttf-2.0-0)";
    return false;
  }
  started_ = true;
  if (!font(32, false)) {
    error = "no font: " + regularPath_ + " does not open (" + TTF_GetError() + "; reinstall fonts-dejavu-core)";
    return false;
  }
  return true;
}

TTF_Font* TextCache::font(int px, bool bold) {
  px = std::clamp(px, 1, 1024);
  auto key = std::make_pair(px, bold);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), px);
  if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
  fonts_[key] = f;
  return f;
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
    render(list, text, wrapWidth, label);
    it = labels_.emplace(key_, label).first;
  }
  it->second.lastUsed = frame;
  return it->second.texture ? &it->second : nullptr;
}

void TextCache::evict(long long frame, long long keepFrames) {
  for (auto it = labels_.begin(); it != labels_.end();) {
    if (frame - it->second.lastUsed > keepFrames) {
      glDeleteTextures(1, &it->second.texture);
      it = labels_.erase(it);
    } else {
      ++it;
    }
  }
}

int TextCache::width(std::string_view utf8, int px, bool bold) {
  TTF_Font* f = font(px, bold);
  if (!f) return 0;
  piece_.assign(utf8);
  int w = 0, h = 0;
  TTF_SizeUTF8(f, piece_.c_str(), &w, &h);
  return w;
}

int TextCache::ascent(int px, bool bold) {
  TTF_Font* f = font(px, bold);
  return f ? TTF_FontAscent(f) : 0;
}

int TextCache::lineSkip(int px, bool bold) {
  TTF_Font* f = font(px, bold);
  return f ? TTF_FontLineSkip(f) : 0;
}

bool TextCache::render(const DrawList& list, const TextDraw& text, int wrapWidth, Label& out) {
  const bool bold = text.bold;
  std::vector<SizedRun> runs;
  for (uint32_t r = text.firstRun; r < text.firstRun + text.runCount; ++r) {
    const TextRunDraw& run = list.textRuns[r];
    int px = std::max(1, int(std::lround(run.pixelSize)));
    if (!font(px, bold)) return false;
    runs.push_back({list.text(run), px});
  }
  const int emptyPx = std::max(1, int(std::lround(text.fontSize * text.scale)));
  if (!font(emptyPx, bold)) return false;
  const LaidText laid = layoutFitted(runs, bold, wrapWidth, text.boxHeight, emptyPx, text.minScale, *this);
  if (laid.width <= 0 || laid.height <= 0) return true;  // only spaces
  const int width = std::min(laid.width, kMaxLabelSide);
  const int height = std::min(laid.height, kMaxLabelSide);

  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!canvas) return false;
  SDL_FillRect(canvas, nullptr, 0);
  const SDL_Color white{255, 255, 255, 255};
  int y = 0;
  for (const LaidLine& l : laid.lines) {
    const int x0 = text.align == TextAlign::Left    ? 0
                   : text.align == TextAlign::Right ? width - l.width
                                                    : (width - l.width) / 2;
    for (const LaidPiece& p : l.pieces) {
      if (p.text.find_first_not_of(' ') == std::string_view::npos) continue;
      TTF_Font* f = font(p.px, bold);
      piece_.assign(p.text);
      if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, piece_.c_str(), white)) {
        // Copied rather than blended: pieces do not overlap, and blending
        // onto the transparent label would darken the glyphs' edges.
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect dst{x0 + p.x, y + l.ascent - TTF_FontAscent(f), s->w, s->h};
        SDL_BlitSurface(s, nullptr, canvas, &dst);
        SDL_FreeSurface(s);
      }
    }
    y += l.height;
  }

  glGenTextures(1, &out.texture);
  glBindTexture(GL_TEXTURE_2D, out.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, canvas->pitch / 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, canvas->pixels);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  out.width = width;
  out.height = height;
  SDL_FreeSurface(canvas);
  return true;
}

}  // namespace backends::gl
