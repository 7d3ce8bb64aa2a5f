/*
 * Builds the material and background pictures in code and files them in the engine's resources
 * under numbered paths. Registration creates only light descriptions: each texture carries a
 * painter, and its pixels are filled when that painter runs. The painters lay an opaque base pixel
 * by pixel, then some blend soft discs over it, so the base must come first. Random details come
 * from generators seeded inside the painters, so painting again gives the same picture. Lookup of
 * the backgrounds relies on registration having run on the same resources.
 */
#include "content/art/Catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "engine/scene/Resources.h"

namespace content {

using engine::Vec3;
using engine::Vec4;

namespace {

// One turn across a 128-pixel tile.
constexpr float kTurn = 6.28318531f / 128.0f;

struct Rgb {
  float r, g, b;
};

// Straight-line blend, a at t = 0 and b at t = 1; t is not clamped, so callers keep it within
// 0..1.
Rgb mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Hue is in turns, not degrees, and must not be negative. Whole turns wrap: 1.25 becomes 0.25,
// then 1.5 sixths, so sector 1 with f = 0.5, halfway from yellow to green.
Rgb hsv(float h, float s, float v) {
  h = std::fmod(h, 1.0f) * 6.0f;
  int i = int(h);
  float f = h - float(i), p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0:
      return {v, t, p};
    case 1:
      return {q, v, p};
    case 2:
      return {p, v, t};
    case 3:
      return {p, q, v};
    case 4:
      return {t, p, v};
    default:
      return {v, p, q};
  }
}

// A texture painted by `draw` (over opaque white) when it is first shown.
std::shared_ptr<engine::Texture> makeTexture(const std::string& name, int w, int h,
                                             std::function<void(engine::Texture&)> draw) {
  auto t = std::make_shared<engine::Texture>();
  t->name = name;
  t->width = w;
  t->height = h;
  t->version = 1;
  // The painter receives the texture as an argument; capturing `t` here would make the texture own
  // itself and never be freed.
  t->paint = [draw = std::move(draw)](engine::Texture& tex) {
    // Resets colour and alpha alike. The drawing helpers leave the alpha byte alone, so this fill
    // is what makes the result opaque.
    tex.rgba.assign(size_t(tex.width) * size_t(tex.height) * 4, 255);
    draw(tex);
  };
  return t;
}

void put(engine::Texture& t, int x, int y, Rgb c, float alpha = 1.0f) {
  // Pixels outside are dropped, which lets a disc hang over an edge without its caller clipping
  // it.
  if (x < 0 || y < 0 || x >= t.width || y >= t.height) return;
  uint8_t* p = &t.rgba[(size_t(y) * size_t(t.width) + size_t(x)) * 4];
  auto blend = [&](uint8_t& dst, float v) {
    float now = float(dst) / 255.0f;
    // Rounds to nearest: black at alpha 0.5 over 255 gives 127.5 + 0.5, stored as 128.
    dst = uint8_t(std::clamp(int((now + (v - now) * alpha) * 255.0f + 0.5f), 0, 255));
  };
  blend(p[0], c.r);
  blend(p[1], c.g);
  blend(p[2], c.b);
}

// A soft disc, brighter at its middle: bokeh on backgrounds, bubbles of light.
void softDisc(engine::Texture& t, float cx, float cy, float radius, Rgb c, float alpha) {
  for (int y = int(cy - radius); y <= int(cy + radius); ++y)
    for (int x = int(cx - radius); x <= int(cx + radius); ++x) {
      // Squared distance as a share of the squared radius, which must be above zero. Opacity falls
      // with it: halfway out d2 is 0.25, leaving three quarters of `alpha`.
      float dx = float(x) - cx, dy = float(y) - cy, d2 = (dx * dx + dy * dy) / (radius * radius);
      if (d2 < 1.0f) put(t, x, y, c, alpha * (1.0f - d2));
    }
}

// ---- materials ----

struct Paint {
  const char* name;
  Rgb color;
  float gloss;
};

// Position is identity: entry i becomes "Materials/i". Inserting or reordering entries changes
// what existing indices show, and also shifts the textured materials that follow.
const Paint kPaints[] = {
    {"Pearl", {0.95f, 0.94f, 0.92f}, 0.6f},    {"Cherry", {0.90f, 0.16f, 0.22f}, 0.6f},
    {"Coral", {1.00f, 0.45f, 0.38f}, 0.6f},    {"Tangerine", {1.00f, 0.56f, 0.12f}, 0.6f},
    {"Amber", {1.00f, 0.75f, 0.10f}, 0.6f},    {"Lemon", {1.00f, 0.92f, 0.30f}, 0.6f},
    {"Lime", {0.66f, 0.88f, 0.22f}, 0.6f},     {"Grass", {0.25f, 0.72f, 0.33f}, 0.6f},
    {"Mint", {0.55f, 0.92f, 0.74f}, 0.6f},     {"Teal", {0.10f, 0.62f, 0.62f}, 0.6f},
    {"Aqua", {0.25f, 0.85f, 0.95f}, 0.6f},     {"Sky", {0.42f, 0.70f, 1.00f}, 0.6f},
    {"Cobalt", {0.16f, 0.36f, 0.86f}, 0.6f},   {"Indigo", {0.32f, 0.26f, 0.72f}, 0.6f},
    {"Violet", {0.56f, 0.34f, 0.90f}, 0.6f},   {"Grape", {0.50f, 0.18f, 0.58f}, 0.6f},
    {"Magenta", {0.90f, 0.20f, 0.66f}, 0.6f},  {"Bubblegum", {1.00f, 0.52f, 0.78f}, 0.6f},
    {"Rose", {0.98f, 0.70f, 0.76f}, 0.6f},     {"Peach", {1.00f, 0.80f, 0.64f}, 0.6f},
    {"Lavender", {0.78f, 0.72f, 0.96f}, 0.6f}, {"Baby Blue", {0.70f, 0.86f, 0.98f}, 0.6f},
    {"Sage", {0.66f, 0.76f, 0.62f}, 0.45f},    {"Charcoal", {0.22f, 0.22f, 0.26f}, 0.7f},
};
constexpr int kPaintCount = int(sizeof kPaints / sizeof kPaints[0]);

std::shared_ptr<engine::Texture> rainbowTexture() {
  return makeTexture("Rainbow", 128, 128, [](engine::Texture& t) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) put(t, x, y, hsv((x + y * 0.35f) / 128.0f, 0.62f, 1.0f));
  });
}

std::shared_ptr<engine::Texture> galaxyTexture() {
  return makeTexture("Galaxy", 128, 128, [](engine::Texture& t) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        // Whole periods across the tile, so that it repeats without a seam.
        float swirl = 0.5f + 0.5f * std::sin(x * kTurn * 2.0f + std::sin(y * kTurn) * 2.0f);
        put(t, x, y, mix({0.08f, 0.05f, 0.22f}, {0.46f, 0.16f, 0.58f}, swirl * 0.8f));
      }
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> at(0.0f, 128.0f);
    for (int i = 0; i < 60; ++i) softDisc(t, at(rng), at(rng), 1.8f, {1, 1, 1}, 0.9f);
  });
}

std::shared_ptr<engine::Texture> marbleTexture() {
  return makeTexture("Marble", 128, 128, [](engine::Texture& t) {
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        // The absolute sine touches zero along thin curves, which become the grey veins. Each term
        // has whole periods across the tile, so the edges join.
        float vein =
            std::fabs(std::sin(x * kTurn + 1.6f * std::sin(y * kTurn * 2.0f) + 0.8f * std::sin(x * kTurn * 3.0f)));
        // The power lifts everything but the lowest values, keeping veins narrow: 0.5 becomes
        // about 0.78, while 0 stays 0.
        put(t, x, y, mix({0.62f, 0.64f, 0.70f}, {0.97f, 0.97f, 0.98f}, std::pow(vein, 0.35f)));
      }
  });
}

std::shared_ptr<engine::Texture> glitterTexture() {
  return makeTexture("Glitter", 128, 128, [](engine::Texture& t) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    // The product of two uniform draws leans low, averaging 0.25, so the tile is mainly lilac;
    // only about one pixel in fifty passes 0.8 towards white.
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) put(t, x, y, mix({0.86f, 0.62f, 0.92f}, {1.0f, 0.95f, 1.0f}, u(rng) * u(rng)));
  });
}

// The path comes from `index` alone and `name` is just a label. Without a texture the material is
// a plain colour.
void addMaterial(engine::Resources& r, int index, const std::string& name, Rgb color, float gloss,
                 std::shared_ptr<engine::Texture> texture = nullptr) {
  auto m = std::make_shared<engine::Material>();
  m->name = name;
  m->color = Vec4(color.r, color.g, color.b, 1.0f);
  m->gloss = gloss;
  m->texture = std::move(texture);
  r.addMaterial("Materials/" + std::to_string(index), std::move(m));
}

// ---- backgrounds ----

struct Backdrop {
  const char* name;
  // `sparkle` tints the large soft discs only; the small stars are white whatever it holds.
  Rgb top, bottom, sparkle;
  bool stars;
};

// The fixed size rejects surplus entries, but a shorter list would still compile, leaving a null
// name that cannot become a string.
const Backdrop kBackdrops[kBackgroundCount] = {
    {"Candy", {1.00f, 0.78f, 0.88f}, {0.78f, 0.72f, 1.00f}, {1, 1, 1}, false},
    {"Ocean", {0.45f, 0.88f, 0.92f}, {0.18f, 0.40f, 0.82f}, {0.85f, 1.0f, 1.0f}, false},
    {"Sunset", {1.00f, 0.74f, 0.40f}, {0.92f, 0.36f, 0.58f}, {1.0f, 0.95f, 0.8f}, false},
    {"Meadow", {0.80f, 0.96f, 0.70f}, {0.35f, 0.74f, 0.52f}, {1.0f, 1.0f, 0.85f}, false},
    {"Night", {0.14f, 0.12f, 0.36f}, {0.42f, 0.20f, 0.56f}, {1, 1, 1}, true},
    {"Lemonade", {1.00f, 0.97f, 0.70f}, {1.00f, 0.78f, 0.46f}, {1, 1, 1}, false},
    {"Bubblegum", {0.98f, 0.60f, 0.80f}, {0.60f, 0.82f, 1.00f}, {1, 1, 1}, false},
    {"Cloud", {0.62f, 0.80f, 1.00f}, {0.96f, 0.97f, 1.00f}, {1, 1, 1}, false},
};

std::shared_ptr<engine::Texture> backdropTexture(const Backdrop& b, unsigned seed) {
  // Portrait, a third of the reference resolution: smooth enough to scale up.
  constexpr int w = 360, h = 640;
  // Copies `b` and `seed`, because the painter runs after this function has returned.
  return makeTexture(b.name, w, h, [b, seed](engine::Texture& t) {
    for (int y = 0; y < h; ++y) {
      // Dividing by h - 1 makes the last row exactly `bottom`. The next step eases both ends: 0.25
      // becomes about 0.16.
      float k = float(y) / float(h - 1);
      k = k * k * (3 - 2 * k);
      // One row of the gradient, then copies of its first pixel.
      put(t, 0, y, mix(b.top, b.bottom, k));
      uint8_t* row = &t.rgba[size_t(y) * size_t(w) * 4];
      for (int x = 1; x < w; ++x) std::copy(row, row + 4, row + size_t(x) * 4);
    }
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> ux(0.0f, float(w)), uy(0.0f, float(h)), ur(18.0f, 70.0f), ua(0.08f, 0.22f);
    for (int i = 0; i < 14; ++i) softDisc(t, ux(rng), uy(rng), ur(rng), b.sparkle, ua(rng));
    if (b.stars) {
      std::uniform_real_distribution<float> us(0.8f, 2.2f);
      // Scaling y keeps star centres in the top 512 of 640 rows. They draw from the same generator
      // as the discs, so changing the disc count moves the stars too.
      for (int i = 0; i < 90; ++i) softDisc(t, ux(rng), uy(rng) * 0.8f, us(rng), {1, 1, 1}, 0.9f);
    }
  });
}

}  // namespace

void registerCatalogue(engine::Resources& resources) {
  for (int i = 0; i < kPaintCount; ++i) addMaterial(resources, i, kPaints[i].name, kPaints[i].color, kPaints[i].gloss);
  // Textured materials continue the numbering straight after the plain paints, at 24 to 27.
  int i = kPaintCount;
  addMaterial(resources, i++, "Rainbow", {1, 1, 1}, 0.6f, rainbowTexture());
  addMaterial(resources, i++, "Galaxy", {1, 1, 1}, 0.75f, galaxyTexture());
  addMaterial(resources, i++, "Marble", {1, 1, 1}, 0.5f, marbleTexture());
  addMaterial(resources, i++, "Glitter", {1, 1, 1}, 0.9f, glitterTexture());
  static_assert(kPaintCount + 4 == kMaterialCount, "the material count includes the textured ones");

  for (int b = 0; b < kBackgroundCount; ++b) {
    // A seed per background gives each its own scatter of discs.
    auto sprite = engine::spriteFromTexture(backdropTexture(kBackdrops[b], 100u + unsigned(b)));
    resources.addSprite("Sprites/" + std::to_string(b), std::move(sprite));
  }
}

// Call after registerCatalogue on the same resources. Element b is what "Sprites/b" holds, and the
// sprites are shared, not copied.
std::vector<std::shared_ptr<engine::Sprite>> backgroundSprites(const engine::Resources& resources) {
  std::vector<std::shared_ptr<engine::Sprite>> out;
  for (int b = 0; b < kBackgroundCount; ++b) out.push_back(resources.sprite("Sprites/" + std::to_string(b)));
  return out;
}

}  // namespace content
