#include "FlagBadge.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace services {

namespace {

struct Rgb {
  float r, g, b;
};

// Colours flags are made of.
constexpr std::array<Rgb, 10> kPalette = {{
    {206, 17, 38},    // red
    {245, 245, 245},  // white
    {0, 56, 147},     // blue
    {0, 122, 61},     // green
    {252, 209, 22},   // yellow
    {30, 30, 30},     // black
    {255, 130, 0},    // orange
    {0, 155, 220},    // sky
    {128, 0, 32},     // maroon
    {0, 128, 128},    // teal
}};

uint64_t fnv1a(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) {
    h ^= c;
    h *= 1099511628211ull;
  }
  // Spread the low bits, which pick the colours.
  h ^= h >> 29;
  h *= 0xbf58476d1ce4e5b9ull;
  h ^= h >> 32;
  return h;
}

bool inDisc(float u, float v, float cu, float cv, float r) {
  float du = (u - cu) * 1.5f, dv = v - cv;  // the flag is 3:2, keep the disc round
  return du * du + dv * dv <= r * r;
}

// A five-pointed star centred at (cu, cv) with outer radius r (in flag height units).
bool inStar(float u, float v, float cu, float cv, float r) {
  float x = (u - cu) * 1.5f, y = cv - v;
  float angle = std::atan2(x, y);  // 0 points up
  float dist = std::sqrt(x * x + y * y);
  constexpr float kPi = 3.14159265f;
  float sector = std::fmod(angle + 2 * kPi, 2 * kPi / 5) - kPi / 5;  // -36..36 degrees from a point
  float inner = r * 0.382f;
  // Folded into one half-sector: inside when on the centre's side of the
  // edge from the point P (r, at 0 degrees) to the notch Q (inner, at 36).
  float px = 0, py = r, qx = inner * std::sin(kPi / 5), qy = inner * std::cos(kPi / 5);
  float s = std::abs(sector);
  float lx = dist * std::sin(s), ly = dist * std::cos(s);
  float cross = (qx - px) * (ly - py) - (qy - py) * (lx - px);
  return cross <= 0.0f;
}

struct Design {
  int layout;
  Rgb a, b, c;
  bool star;
};

Design designFor(const std::string& name) {
  uint64_t h = fnv1a(name);
  int i0 = static_cast<int>(h % 10);
  int i1 = (i0 + 1 + static_cast<int>((h >> 8) % 9)) % 10;
  int i2 = (i1 + 1 + static_cast<int>((h >> 12) % 9)) % 10;
  if (i2 == i0) i2 = (i2 + 1) % 10;
  if (i2 == i1) i2 = (i2 + 1) % 10;
  return {static_cast<int>((h >> 20) % 7), kPalette[i0], kPalette[i1], kPalette[i2], ((h >> 28) & 1) != 0};
}

Rgb colourAt(const Design& d, float u, float v) {
  switch (d.layout) {
    case 0:  // horizontal tricolour
      return v < 1.0f / 3 ? d.a : v < 2.0f / 3 ? d.b : d.c;
    case 1:  // vertical tricolour
      return u < 1.0f / 3 ? d.a : u < 2.0f / 3 ? d.b : d.c;
    case 2:  // two bands with an emblem in the middle
      if (d.star ? inStar(u, v, 0.5f, 0.5f, 0.3f) : inDisc(u, v, 0.5f, 0.5f, 0.22f)) return d.c;
      return v < 0.5f ? d.a : d.b;
    case 3: {  // nordic cross
      float cu = 0.36f;
      bool outer = std::abs(u - cu) < 0.11f || std::abs(v - 0.5f) < 0.16f;
      bool inner = std::abs(u - cu) < 0.05f || std::abs(v - 0.5f) < 0.075f;
      return inner ? d.c : outer ? d.b : d.a;
    }
    case 4: {                       // diagonal with a band
      float side = (1.0f - v) - u;  // the line from bottom left to top right
      if (std::abs(side) < 0.12f) return d.c;
      return side > 0 ? d.a : d.b;
    }
    case 5: {  // stripes with a canton
      if (u < 0.42f && v < 0.54f) {
        if (d.star ? inStar(u, v, 0.21f, 0.27f, 0.17f) : inDisc(u, v, 0.21f, 0.27f, 0.12f)) return d.b;
        return d.c;
      }
      int stripe = static_cast<int>(v * 7.0f);
      return stripe % 2 == 0 ? d.a : d.b;
    }
    default:  // a hoist band and two bands
      if (u < 0.3f) {
        if (d.star && inStar(u, v, 0.15f, 0.5f, 0.12f)) return d.a;
        return d.c;
      }
      return v < 0.5f ? d.a : d.b;
  }
}

}  // namespace

std::string flagBadgePixels(const std::string& name) {
  const Design d = designFor(name);
  constexpr int W = kFlagWidth, H = kFlagHeight, S = 4;  // S x S samples a pixel
  constexpr float radius = 9.0f;
  std::string px(static_cast<size_t>(W) * H * 4, '\0');
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      float r = 0, g = 0, b = 0, cover = 0;
      for (int sy = 0; sy < S; ++sy) {
        for (int sx = 0; sx < S; ++sx) {
          float fx = x + (sx + 0.5f) / S, fy = y + (sy + 0.5f) / S;
          // Rounded corners: distance outside the inner rectangle.
          float qx = std::max(std::abs(fx - W / 2.0f) - (W / 2.0f - radius), 0.0f);
          float qy = std::max(std::abs(fy - H / 2.0f) - (H / 2.0f - radius), 0.0f);
          float out = std::sqrt(qx * qx + qy * qy) - radius;
          if (out > 0) continue;
          Rgb c = colourAt(d, fx / W, fy / H);
          // A soft rim and a light gloss on the upper half make it a badge.
          float shade = out > -1.5f ? 0.72f : 1.0f;
          float gloss = 1.0f + 0.10f * std::max(0.0f, 1.0f - fy / (H * 0.55f));
          r += std::min(255.0f, c.r * shade * gloss);
          g += std::min(255.0f, c.g * shade * gloss);
          b += std::min(255.0f, c.b * shade * gloss);
          cover += 1;
        }
      }
      size_t i = (static_cast<size_t>(y) * W + x) * 4;
      if (cover > 0) {
        px[i] = static_cast<char>(static_cast<uint8_t>(r / cover + 0.5f));
        px[i + 1] = static_cast<char>(static_cast<uint8_t>(g / cover + 0.5f));
        px[i + 2] = static_cast<char>(static_cast<uint8_t>(b / cover + 0.5f));
        px[i + 3] = static_cast<char>(static_cast<uint8_t>(255.0f * cover / (S * S) + 0.5f));
      }
    }
  }
  return px;
}

std::string flagBadgePng(const std::string& name) {
  std::string pixels = flagBadgePixels(name);
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
      &out, kFlagWidth, kFlagHeight, 4, pixels.data(), kFlagWidth * 4);
  return out;
}

}  // namespace services
