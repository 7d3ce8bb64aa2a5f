#pragma once
// Text through SDL_ttf: the DejaVu fonts found on the system, one texture
// per distinct label (its text, sizes, wrap width and alignment), kept while
// it is drawn and dropped a while after it stops being drawn.
#include <map>
#include <string>
#include <unordered_map>

#include "backends/gl/Gl.h"
#include "engine/scene/DrawList.h"

typedef struct _TTF_Font TTF_Font;

namespace backends::gl {

using namespace engine;

class TextCache {
 public:
  TextCache() = default;
  ~TextCache();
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

 private:
  TTF_Font* font(int px, bool bold);
  bool render(const DrawList& list, const TextDraw& text, int wrapWidth, Label& out);

  std::string regularPath_, boldPath_;
  bool started_ = false;
  std::map<std::pair<int, bool>, TTF_Font*> fonts_;
  std::unordered_map<std::string, Label> labels_;
  std::string key_;  // kept, so that finding a label allocates nothing
};

// Where the DejaVu Sans file of that weight is on this system, or "".
std::string findDejaVu(bool bold);

}  // namespace backends::gl
