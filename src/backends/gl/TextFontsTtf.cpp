// The desktop's fonts: SDL_ttf over the DejaVu files found on the system.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <map>
#include <utility>

#include "backends/gl/TextCache.h"
#include "engine/media/FontMetrics.h"

namespace backends::gl {

namespace {

// Opens each size and weight on first use and keeps it until destruction; regular and bold are
// separate entries even when both come from one file.
class TtfFonts final : public TextFonts {
 public:
  ~TtfFonts() override {
    // Fonts are closed before TTF_Quit shuts down the library they rest on; started_ keeps an init
    // that failed early from quitting what never started.
    for (auto& [key, f] : fonts_) TTF_CloseFont(f);
    if (started_) TTF_Quit();
  }

  bool init(std::string& error) {
    regularPath_ = engine::findDejaVu(false);
    boldPath_ = engine::findDejaVu(true);
    if (regularPath_.empty()) {
      error = "no font: DejaVuSans.ttf is not on this system (install fonts-dejavu-core)";
      return false;
    }
    // A missing bold file is no failure: bold text is then drawn with the regular face.
    if (boldPath_.empty()) boldPath_ = regularPath_;
    if (TTF_Init() != 0) {
      error = std::string("SDL_ttf does not start: ") + TTF_GetError() + " (install libsdl2-ttf-2.0-0)";
      return false;
    }
    started_ = true;
    // Opening one size now turns an unreadable file into an error here, not into labels of zero
    // size later.
    if (!font(32, false)) {
      error = "no font: " + regularPath_ + " does not open (" + TTF_GetError() + "; reinstall fonts-dejavu-core)";
      return false;
    }
    return true;
  }

  bool has(int px, bool bold) override { return font(px, bold) != nullptr; }

  int width(std::string_view utf8, int px, bool bold) override {
    TTF_Font* f = font(px, bold);
    if (!f) return 0;
    piece_.assign(utf8);
    int w = 0, h = 0;
    TTF_SizeUTF8(f, piece_.c_str(), &w, &h);
    return w;
  }

  int ascent(int px, bool bold) override {
    TTF_Font* f = font(px, bold);
    return f ? TTF_FontAscent(f) : 0;
  }

  int lineSkip(int px, bool bold) override {
    TTF_Font* f = font(px, bold);
    return f ? TTF_FontLineSkip(f) : 0;
  }

  void draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int width, int height, int x, int y) override {
    TTF_Font* f = font(px, bold);
    if (!f) return;
    // The surface wraps the caller's pixels without copying them, so the blit writes straight into
    // rgba and freeing the surface leaves that buffer alone.
    SDL_Surface* canvas =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba, width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!canvas) return;
    piece_.assign(utf8);
    const SDL_Color white{255, 255, 255, 255};
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, piece_.c_str(), white)) {
      // Copied rather than blended: pieces do not overlap, and blending
      // onto the transparent label would darken the glyphs' edges.
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
      SDL_Rect dst{x, y, s->w, s->h};
      SDL_BlitSurface(s, nullptr, canvas, &dst);
      SDL_FreeSurface(s);
    }
    SDL_FreeSurface(canvas);
  }

 private:
  // The size is clamped before it becomes the key, so 0 and 1 share an entry. A failed open is
  // stored as null too, so the file is not tried again on each call; callers must check for null.
  TTF_Font* font(int px, bool bold) {
    px = std::clamp(px, 1, 1024);
    auto key = std::make_pair(px, bold);
    if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont((bold ? boldPath_ : regularPath_).c_str(), px);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[key] = f;
    return f;
  }

  std::string regularPath_, boldPath_;
  bool started_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::string piece_;  // SDL_ttf measures NUL-terminated text
};

}  // namespace

std::unique_ptr<TextFonts> TextFonts::open(std::string& error) {
  auto fonts = std::make_unique<TtfFonts>();
  if (!fonts->init(error)) return nullptr;
  return fonts;
}

}  // namespace backends::gl
