#pragma once
// Text in the game's fonts, one texture per distinct label (its text, sizes,
// wrap width and alignment), kept while it is drawn and dropped a while after
// it stops being drawn, and all dropped when the fonts change (a script's
// fonts that came later). The lines are the engine's layout
// (engine/scene/TextLayout.h) over the engine's shaped fonts
// (engine/media/FontMetrics.h, through TextFonts.cpp).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "backends/gl/Gl.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/TextLayout.h"

namespace backends::gl {

using namespace engine;

// The two weights at any pixel size: their sizes, and a piece of a line drawn
// in white onto an RGBA canvas (copied, not blended), its box's top left at (x, y).
class TextFonts : public FontMeasure {
 public:
  // false with `error` naming the package to install.
  static std::unique_ptr<TextFonts> open(std::string& error);
  // Whether the font of that size opens.
  virtual bool has(int px, bool bold) = 0;
  virtual void draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int width, int height, int x, int y) = 0;
  // Grows when the fonts change.
  virtual uint64_t generation() const { return 0; }
};

class TextCache : public FontMeasure {
 public:
  TextCache() = default;
  ~TextCache() override;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Finds and opens the fonts; false with `error` naming the package to install.
  bool init(std::string& error);

  struct Label {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
    long long lastUsed = 0;
  };
  // The label for a text of the draw list, wrapped at `wrapWidth` pixels
  // (0: never); nullptr for text with nothing to show.
  const Label* get(const DrawList& list, const TextDraw& text, int wrapWidth, long long frame);
  // Drops the labels not drawn since `frame` - keepFrames.
  void evict(long long frame, long long keepFrames = 240);
  size_t size() const { return labels_.size(); }
  // How many labels were set in type so far.
  uint64_t made() const { return made_; }
  // Drops every label when the fonts changed since the last call; whether they did.
  bool fontsChanged();

  // The fonts' sizes, after init; 0 for a font that does not open.
  int width(std::string_view utf8, int px, bool bold) override;
  int ascent(int px, bool bold) override;
  int lineSkip(int px, bool bold) override;

 private:
  bool render(const DrawList& list, const TextDraw& text, int wrapWidth, Label& out);

  std::unique_ptr<TextFonts> fonts_;
  uint64_t made_ = 0;
  uint64_t fontGeneration_ = 0;
  std::unordered_map<std::string, Label> labels_;
  std::string key_;  // kept, so that finding a label allocates nothing
  std::vector<uint8_t> canvas_;
};

}  // namespace backends::gl
