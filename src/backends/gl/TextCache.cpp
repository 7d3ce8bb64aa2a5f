#include "backends/gl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace backends::gl {

using namespace engine;

namespace {

constexpr int kMaxLabelSide = 4096;

bool readable(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

// A word with the spaces after it, or a line break, in one size.
struct Piece {
  std::string text;
  int px;
  bool lineBreak;
  int width = 0;
};

}  // namespace

std::string findDejaVu(bool bold) {
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  // POPIT_FONT_DIR, when set, is the only place looked in.
  std::vector<std::string> dirs;
  if (const char* d = std::getenv("POPIT_FONT_DIR"))
    dirs.push_back(d);
  else
    dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                             "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/system/fonts"});
  for (auto& d : dirs)
    if (readable(d + "/" + file)) return d + "/" + file;
  return {};
}

TextCache::~TextCache() {
  for (auto& [key, label] : labels_) glDeleteTextures(1, &label.texture);
  for (auto& [key, f] : fonts_) TTF_CloseFont(f);
  if (started_) TTF_Quit();
}

bool TextCache::init(std::string& error) {
  regularPath_ = findDejaVu(false);
  boldPath_ = findDejaVu(true);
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

bool TextCache::render(const DrawList& list, const TextDraw& text, int wrapWidth, Label& out) {
  const bool bold = text.bold;
  const TextAlign align = text.align;
  std::vector<Piece> pieces;
  for (uint32_t r = text.firstRun; r < text.firstRun + text.runCount; ++r) {
    const TextRunDraw& run = list.textRuns[r];
    std::string_view chars = list.text(run);
    int px = std::max(1, int(std::lround(run.pixelSize)));
    std::string word;
    auto flush = [&] {
      if (!word.empty()) pieces.push_back({word, px, false});
      word.clear();
    };
    for (size_t i = 0; i < chars.size(); ++i) {
      char c = chars[i];
      if (c == '\n') {
        flush();
        pieces.push_back({"", px, true});
      } else {
        // A word ends after its trailing spaces.
        if (c != ' ' && !word.empty() && word.back() == ' ') flush();
        word += c;
      }
    }
    flush();
  }

  struct Line {
    std::vector<size_t> pieces;
    int width = 0, ascent = 0, height = 0;
  };
  std::vector<Line> lines(1);
  for (size_t i = 0; i < pieces.size(); ++i) {
    Piece& p = pieces[i];
    TTF_Font* f = font(p.px, bold);
    if (!f) return false;
    Line* line = &lines.back();
    if (p.lineBreak) {
      line->ascent = std::max(line->ascent, TTF_FontAscent(f));
      line->height = std::max(line->height, TTF_FontLineSkip(f));
      lines.emplace_back();
      continue;
    }
    int w = 0, h = 0;
    TTF_SizeUTF8(f, p.text.c_str(), &w, &h);
    p.width = w;
    if (wrapWidth > 0 && !line->pieces.empty() && line->width + w > wrapWidth) {
      // Trailing spaces need no room at the end of a line.
      std::string trimmed = p.text;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      int tw = 0;
      TTF_SizeUTF8(f, trimmed.c_str(), &tw, &h);
      if (line->width + tw > wrapWidth) {
        lines.emplace_back();
        line = &lines.back();
      }
    }
    line->pieces.push_back(i);
    line->width += w;
    line->ascent = std::max(line->ascent, TTF_FontAscent(f));
    line->height = std::max(line->height, TTF_FontLineSkip(f));
  }
  int width = 0, height = 0;
  for (auto& l : lines) {
    if (l.height == 0) {  // an empty last line after a break
      TTF_Font* f = font(std::max(1, int(std::lround(text.fontSize * text.scale))), bold);
      l.ascent = TTF_FontAscent(f);
      l.height = TTF_FontLineSkip(f);
    }
    // Trailing spaces do not count for alignment.
    if (!l.pieces.empty()) {
      Piece& last = pieces[l.pieces.back()];
      std::string trimmed = last.text;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      int tw = 0, th = 0;
      TTF_SizeUTF8(font(last.px, bold), trimmed.c_str(), &tw, &th);
      l.width -= last.width - tw;
    }
    width = std::max(width, l.width);
    height += l.height;
  }
  if (width <= 0 || height <= 0) return true;  // only spaces
  width = std::min(width, kMaxLabelSide);
  height = std::min(height, kMaxLabelSide);

  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  if (!canvas) return false;
  SDL_FillRect(canvas, nullptr, 0);
  const SDL_Color white{255, 255, 255, 255};
  int y = 0;
  for (auto& l : lines) {
    int x = align == TextAlign::Left ? 0 : align == TextAlign::Right ? width - l.width : (width - l.width) / 2;
    for (size_t idx : l.pieces) {
      Piece& p = pieces[idx];
      TTF_Font* f = font(p.px, bold);
      bool blank = p.text.find_first_not_of(' ') == std::string::npos;
      if (!blank) {
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, p.text.c_str(), white)) {
          // Copied rather than blended: pieces do not overlap, and blending
          // onto the transparent label would darken the glyphs' edges.
          SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
          SDL_Rect dst{x, y + l.ascent - TTF_FontAscent(f), s->w, s->h};
          SDL_BlitSurface(s, nullptr, canvas, &dst);
          SDL_FreeSurface(s);
        }
      }
      x += p.width;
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
