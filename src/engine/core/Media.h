#pragma once
// The plain data the media floor decodes into and the scene draws and plays:
// a picture's pixels, a sound's samples, and what a font measures. Kept
// here, below both, so that neither needs the other.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Textures and meshes are held by shared pointers; the draw list points at
// them plainly and a back end keeps its GPU copy by a weak handle to one.
struct Texture : std::enable_shared_from_this<Texture> {
  std::string name;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width * height * 4, top row first
  uint64_t version = 0;       // bumped when the pixels change, for GPU copies
  // A picture drawn by code may wait until it is first shown: `paint` fills
  // `rgba` the first time pixels() is asked (headless runs never ask).
  std::function<void(Texture&)> paint;
  // The pixels, painted first if they are still waiting.
  const std::vector<uint8_t>& pixels() const;
};

struct AudioClip {
  std::string name;
  int frequency = 48000;
  int channels = 1;
  std::vector<float> samples;  // interleaved, -1..1
  // A clip made by code may wait until it is first played: `render` fills
  // `samples` with `frames` sample frames the first time pcm() is asked
  // (headless runs, which only record what plays, never ask).
  std::function<void(AudioClip&)> render{};
  size_t frames = 0;
  // The samples, rendered first if they are still waiting.
  const std::vector<float>& pcm() const;
  double length() const {
    size_t n = render ? frames * size_t(std::max(channels, 0)) : samples.size();
    return frequency > 0 && channels > 0 ? double(n) / channels / frequency : 0.0;
  }
};

// A font's sizes in whole pixels, for a font of `px` pixels.
class FontMeasure {
 public:
  virtual ~FontMeasure() = default;
  virtual int width(std::string_view utf8, int px, bool bold) = 0;  // the advance of the whole text
  virtual int ascent(int px, bool bold) = 0;
  virtual int lineSkip(int px, bool bold) = 0;  // from one baseline to the next
};

}  // namespace engine
