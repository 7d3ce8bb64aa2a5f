// The browser's fonts: the engine's stb_truetype faces, which measure as
// SDL_ttf does, so labels break and fit as they do on the desktop.
#include <algorithm>

#include "backends/gl/TextCache.h"
#include "engine/media/FontMetrics.h"

namespace backends::gl {

namespace {

class StbFonts final : public TextFonts {
 public:
  explicit StbFonts(std::unique_ptr<engine::FontMetrics> faces) : faces_(std::move(faces)) {}
  bool has(int, bool) override { return true; }
  int width(std::string_view utf8, int px, bool bold) override { return faces_->width(utf8, px, bold); }
  int ascent(int px, bool bold) override { return faces_->ascent(px, bold); }
  int lineSkip(int px, bool bold) override { return faces_->lineSkip(px, bold); }
  void draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int width, int height, int x, int y) override {
    faces_->draw(utf8, px, bold, rgba, width, height, x, y);
  }

 private:
  std::unique_ptr<engine::FontMetrics> faces_;
};

}  // namespace

std::unique_ptr<TextFonts> TextFonts::open(std::string& error) {
  auto faces = engine::FontMetrics::open();
  if (!faces) {
    error = faces.error();
    return nullptr;
  }
  return std::make_unique<StbFonts>(std::move(*faces));
}

}  // namespace backends::gl
