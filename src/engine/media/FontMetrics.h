#pragma once
// The sizes of text in the game's fonts without a window: DejaVu Sans and
// DejaVu Sans Bold read with stb_truetype. It measures as the renderer's
// SDL_ttf does (advances summed in 1/64 pixels, no kerning; ascent and line
// skip rounded up), within two pixels on a line; the window tests compare
// the two. Serves layout checks headless and a renderer with no SDL_ttf.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Media.h"
#include "engine/core/Result.h"

namespace engine {

// Where the DejaVu Sans file of that weight is on this system, or "".
// POPIT_FONT_DIR, when set, is the only folder looked in.
std::string findDejaVu(bool bold);

class FontMetrics final : public FontMeasure {
 public:
  // The two fonts, found by findDejaVu (the regular one stands in for a
  // missing bold); fails naming the package to install.
  static Result<std::unique_ptr<FontMetrics>> open();
  ~FontMetrics() override;

  int width(std::string_view utf8, int px, bool bold) override;
  int ascent(int px, bool bold) override;
  int lineSkip(int px, bool bold) override;

  // Draws a piece of a line in white onto an RGBA canvas (top row first):
  // its box's top left at (x, y), laid out as width() measures it, the
  // glyphs' coverage as alpha. What falls outside the canvas is cut off.
  void draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int canvasWidth, int canvasHeight, int x, int y);

 private:
  struct Face;
  FontMetrics() = default;
  Face& face(bool bold) { return bold ? *bold_ : *regular_; }
  std::unique_ptr<Face> regular_, bold_;
};

}  // namespace engine
