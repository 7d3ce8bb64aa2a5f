#include "engine/core/Media.h"

namespace engine {

const std::vector<uint8_t>& Texture::pixels() const {
  if (paint) {
    // Every texture is made mutable (shared_ptr<Texture>); painting once does
    // not change what the texture shows, only when its pixels are made.
    auto& self = const_cast<Texture&>(*this);
    auto painter = std::move(self.paint);
    self.paint = nullptr;
    painter(self);
  }
  return rgba;
}

const std::vector<float>& AudioClip::pcm() const {
  if (render) {
    // Clips are made mutable (shared_ptr<AudioClip>); rendering once changes
    // only when the samples are made, never what they are.
    auto& self = const_cast<AudioClip&>(*this);
    auto renderer = std::move(self.render);
    self.render = nullptr;
    renderer(self);
  }
  return samples;
}

}  // namespace engine
