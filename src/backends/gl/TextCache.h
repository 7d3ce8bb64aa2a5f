#pragma once
// Text through SDL_ttf: the DejaVu fonts found on the system, one texture
// per distinct label (its text, sizes, wrap width and alignment), kept while
// it is drawn and dropped a while after it stops being drawn. The lines are
// the engine's layout (engine/scene/TextLayout.h) over SDL_ttf's sizes.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "backends/gl/Gl.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/TextLayout.h"

typedef struct _TTF_Font TTF_Font;

namespace backends::gl {

using namespace engine;

class TextCache : public FontMeasure {
 public:
  TextCache() = default;
  ~TextCache() override;
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Finds the fonts and starts SDL_ttf; false with `error` naming the package to install.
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

  // SDL_ttf's sizes, after init; 0 for a font that does not open.
  int width(std::string_view utf8, int px, bool bold) override;
  int ascent(int px, bool bold) override;
  int lineSkip(int px, bool bold) override;

 private:
  TTF_Font* font(int px, bool bold);
  bool render(const DrawList& list, const TextDraw& text, int wrapWidth, Label& out);

  std::string regularPath_, boldPath_;
  bool started_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Label> labels_;
  std::string key_;    // kept, so that finding a label allocates nothing
  std::string piece_;  // SDL_ttf measures NUL-terminated text
};

}  // namespace backends::gl
