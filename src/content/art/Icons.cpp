#include "content/art/Icons.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>

namespace content {

using namespace engine;

namespace {

// A clear square texture that `draw` paints when it is first shown.
std::shared_ptr<Texture> canvasTexture(const char* name, int size, std::function<void(Texture&)> draw) {
  auto t = std::make_shared<Texture>();
  t->name = name;
  t->width = t->height = size;
  t->paint = [draw = std::move(draw)](Texture& tex) {
    tex.rgba.assign(size_t(tex.width) * size_t(tex.height) * 4, 0);
    draw(tex);
  };
  return t;
}

// Paints white with coverage from a signed distance (negative inside).
template <class F>
void paint(Texture& t, F distance) {
  for (int y = 0; y < t.height; ++y)
    for (int x = 0; x < t.width; ++x) {
      float u = (x + 0.5f) / t.width * 2 - 1, v = 1 - (y + 0.5f) / t.height * 2;
      float d = distance(u, v) * t.width * 0.5f;
      float a = std::clamp(0.5f - d, 0.0f, 1.0f);
      uint8_t* p = &t.rgba[(size_t(y) * t.width + x) * 4];
      uint8_t va = uint8_t(std::max(float(p[3]), a * 255));
      p[0] = p[1] = p[2] = 255;
      p[3] = va;
    }
}

float boxDist(float u, float v, float cx, float cy, float hx, float hy) {
  float dx = std::fabs(u - cx) - hx, dy = std::fabs(v - cy) - hy;
  return std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f)) + std::min(std::max(dx, dy), 0.0f);
}

// A speaker: a box and a cone opening to the right.
float speaker(float u, float v) {
  float box = boxDist(u, v, -0.48f, 0, 0.14f, 0.2f);
  float cone = std::max({-(u + 0.38f), u - 0.08f, std::fabs(v) - (0.2f + (u + 0.38f) * 1.0f)});
  return std::min(box, cone) - 0.03f;
}

// A bin: a lid with its handle over a body narrowing downwards, with
// three slots cut in it.
float bin(float u, float v) {
  float lid = std::min(boxDist(u, v, 0, 0.5f, 0.56f, 0.06f), boxDist(u, v, 0, 0.62f, 0.17f, 0.07f));
  float halfWidth = 0.38f + (v + 0.68f) * 0.09f;
  float body = std::max(std::fabs(v + 0.16f) - 0.52f, std::fabs(u) - halfWidth);
  for (float x : {-0.19f, 0.0f, 0.19f}) body = std::max(body, -boxDist(u, v, x, -0.16f, 0.045f, 0.32f));
  return std::min(lid, body) - 0.02f;
}

}  // namespace

std::shared_ptr<Sprite> deleteSprite() {
  auto t = canvasTexture("Delete", 128, [](Texture& tex) { paint(tex, bin); });
  return spriteFromTexture(t);
}

std::shared_ptr<Sprite> playSprite() {
  auto t = canvasTexture("Play", 128, [](Texture& tex) {
    // A triangle pointing right, its corners a little rounded.
    paint(tex, [](float u, float v) {
      float x = u + 0.12f;
      float edge = std::max(std::fabs(v) * 0.894f + x * 0.447f - 0.3f, -x - 0.3f);
      return edge - 0.04f;
    });
  });
  return spriteFromTexture(t);
}

std::shared_ptr<Sprite> soundSprite(bool on) {
  auto t = canvasTexture(on ? "SoundOn" : "SoundOff", 128, [on](Texture& tex) {
    paint(tex, speaker);
    if (on) {
      for (float r : {0.32f, 0.56f})
        paint(tex, [r](float u, float v) {
          float ring = std::fabs(std::hypot(u - 0.02f, v) - r) - 0.045f;
          float wedge = std::fabs(v) - (u - 0.02f) * 1.1f;  // only the part opening right
          return std::max(ring, wedge);
        });
    } else {
      paint(tex, [](float u, float v) {
        float a = std::fabs((u - 0.45f) - v) * 0.7071f, b = std::fabs((u - 0.45f) + v) * 0.7071f;
        float inBox = std::max(std::fabs(u - 0.45f), std::fabs(v)) - 0.25f;
        return std::max(std::min(a, b) - 0.05f, inBox);
      });
    }
  });
  return spriteFromTexture(t);
}

std::shared_ptr<Sprite> buzzSprite(bool on) {
  auto t = canvasTexture(on ? "BuzzOn" : "BuzzOff", 128, [on](Texture& tex) {
    // The phone: a rounded outline with a screen's worth of room inside.
    paint(tex, [](float u, float v) { return std::fabs(boxDist(u, v, 0, 0, 0.2f, 0.42f) - 0.1f) - 0.06f; });
    if (on) {
      // Two short arcs on each side.
      for (float side : {-1.0f, 1.0f})
        for (float r : {0.5f, 0.72f})
          paint(tex, [side, r](float u, float v) {
            float ring = std::fabs(std::hypot(u, v) - r) - 0.045f;
            float wedge = std::fabs(v) - side * u * 0.7f;  // only the part towards this side
            return std::max(ring, wedge);
          });
    } else {
      paint(tex, [](float u, float v) {
        float slash = std::fabs(u + v) * 0.7071f - 0.06f;
        return std::max(slash, std::hypot(u, v) - 0.8f);
      });
    }
  });
  return spriteFromTexture(t);
}

}  // namespace content
