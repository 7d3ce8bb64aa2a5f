#include "content/art/Backdrop.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content {

using namespace engine;

std::shared_ptr<Sprite> backdropSprite(Vec3 clearColor, float aspect) {
  // The wash changes slowly: a small picture, stretched, loses nothing.
  constexpr int kWidth = 90, kHeight = 160;
  auto t = std::make_shared<Texture>();
  t->name = "Backdrop";
  t->width = kWidth;
  t->height = kHeight;
  t->rgba.resize(size_t(kWidth) * kHeight * 4);
  // As the renderer's backdrop: lighter at the top, a glow a little above
  // the middle, the corners a shade darker.
  const Vec3 top = glm::mix(clearColor, Vec3(1.0f), 0.35f);
  const Vec3 bottom = clearColor * Vec3(0.86f, 0.85f, 0.88f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float u = (x + 0.5f) / kWidth, v = 1.0f - (y + 0.5f) / kHeight;  // v up, as on the screen
      const float s = v * v * (3 - 2 * v);
      Vec3 c = glm::mix(bottom, top, s);
      const Vec2 d{(u - 0.5f) * aspect, v - 0.56f};
      c += Vec3(0.06f, 0.05f, 0.05f) * std::exp(-glm::dot(d, d) * 3.0f);
      const Vec2 e{u - 0.5f, v - 0.5f};
      c *= 1.0f - 0.10f * glm::dot(e, e);
      uint8_t* p = &t->rgba[(size_t(y) * kWidth + x) * 4];
      for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255));
      p[3] = 255;
    }
  return spriteFromTexture(t);
}

}  // namespace content
