// The renderer's fonts: the engine's shared HarfBuzz and FreeType faces, the
// ones the layout checks measure with, on the desktop and in the page alike.
#include "backends/gl/TextCache.h"
#include "engine/media/FontMetrics.h"

namespace backends::gl {

namespace {

class EngineFonts final : public TextFonts {
 public:
  explicit EngineFonts(engine::FontMetrics& faces) : faces_(faces) {}
  bool has(int, bool) override { return true; }
  int width(std::string_view utf8, int px, bool bold) override { return faces_.width(utf8, px, bold); }
  int ascent(int px, bool bold) override { return faces_.ascent(px, bold); }
  int lineSkip(int px, bool bold) override { return faces_.lineSkip(px, bold); }
  void draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int width, int height, int x, int y) override {
    faces_.draw(utf8, px, bold, rgba, width, height, x, y);
  }
  uint64_t generation() const override { return faces_.generation(); }

 private:
  engine::FontMetrics& faces_;
};

}  // namespace

std::unique_ptr<TextFonts> TextFonts::open(std::string& error) {
  if (engine::FontMetrics* faces = engine::FontMetrics::shared()) return std::make_unique<EngineFonts>(*faces);
  auto opened = engine::FontMetrics::open();  // says why
  error = opened ? "no font" : opened.error();
  return nullptr;
}

}  // namespace backends::gl
