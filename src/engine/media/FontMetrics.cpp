/*
 * Measures and draws UTF-8 text from two font files held in memory. open() finds and loads one
 * Face per weight; the other methods pick one of them and only read it. width() and draw() walk a
 * string with the same arithmetic, from code point to glyph to ink box to pen advance, so a change
 * in one must be made in the other or drawn text leaves its measured box. draw() takes its
 * baseline from ascent().
 */
#include "engine/media/FontMetrics.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/media/FileBytes.h"

namespace engine {

namespace {

constexpr size_t kMaxFontBytes = 64u << 20;

bool readable(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

// The next code point of `s` from `i`; a byte that starts no valid sequence
// reads as U+FFFD, as the renderer shows it.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  // The mask keeps the lead byte's payload: E2 82 AC has two more bytes, so E2 & 0x0F = 2, then
  // 0x82, then 0x20AC.
  uint32_t cp = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    // The offending byte is not consumed, so the next call starts on it. At least the lead byte
    // always is, which ends the callers' loops.
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp;
}

// FreeType's 16.16 fixed-point product, rounded.
int64_t mulFix(int64_t a, int64_t b) {
  // Negatives are rounded through their absolute value, so halves go away from zero on both sides.
  int64_t p = a * b;
  return p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
}

}  // namespace

std::string findDejaVu(bool bold) {
  const char* file = bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
  std::vector<std::string> dirs;
  if (const char* d = std::getenv("POPIT_FONT_DIR"))
    dirs.push_back(d);
  else
    dirs.insert(dirs.end(), {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu", "/usr/share/fonts/TTF",
                             "/usr/share/fonts/truetype", "/usr/local/share/fonts", "/system/fonts"});
  for (auto& d : dirs)
    if (readable(d + "/" + file)) return d + "/" + file;
  return {};
}

// stb_truetype's info keeps a pointer into bytes, so bytes must stay unchanged for as long as info
// is used.
struct FontMetrics::Face {
  std::string bytes;
  stbtt_fontinfo info{};
  int unitsPerEm = 2048;
  int ascender = 0, height = 0;  // font units; height = ascender - descender + line gap

  // FreeType's scale for a font of `px` pixels: font units to 1/64 pixels, in 16.16.
  int64_t scale(int px) const { return (int64_t(px) * 64 * 65536 + unitsPerEm / 2) / unitsPerEm; }
};

Result<std::unique_ptr<FontMetrics>> FontMetrics::open() {
  std::string regular = findDejaVu(false), bold = findDejaVu(true);
  if (regular.empty()) return fail("no font: DejaVuSans.ttf is not on this system (install fonts-dejavu-core)");
  // The regular file is then loaded twice, so both slots are filled and face() never meets a null
  // pointer.
  if (bold.empty()) bold = regular;
  std::unique_ptr<FontMetrics> out(new FontMetrics());
  for (auto [path, slot] : {std::pair{regular, &out->regular_}, std::pair{bold, &out->bold_}}) {
    auto face = std::make_unique<Face>();
    auto bytes = readFileBytes(path, kMaxFontBytes);
    if (!bytes) return fail("no font: " + bytes.error());
    // Moved into the face before its address is taken, since info goes on pointing there.
    face->bytes = std::move(*bytes);
    const auto* data = reinterpret_cast<const unsigned char*>(face->bytes.data());
    int offset = stbtt_GetFontOffsetForIndex(data, 0);
    if (offset < 0 || !stbtt_InitFont(&face->info, data, offset) || face->info.head <= 0)
      return fail("no font: " + path + " is not a TrueType font (reinstall fonts-dejavu-core)");
    // Units per em is a big-endian 16-bit field at byte 18 of the head table; the floor of 16
    // keeps scale() from dividing by zero.
    face->unitsPerEm = std::max(16, (int(data[face->info.head + 18]) << 8) | data[face->info.head + 19]);
    int descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face->info, &face->ascender, &descent, &gap);
    // The descent is normally negative, so subtracting it adds the depth below the baseline.
    face->height = face->ascender - descent + gap;
    *slot = std::move(face);
  }
  return out;
}

// Defined here because Face is complete only in this file, and the unique_ptrs need that to delete
// it.
FontMetrics::~FontMetrics() = default;

int FontMetrics::width(std::string_view utf8, int px, bool bold) {
  const Face& f = face(bold);
  px = std::clamp(px, 1, 1024);
  const int64_t scale = f.scale(px);
  const float inkScale = float(px) / float(f.unitsPerEm);
  // As SDL_ttf sizes a string: pen advances in 1/64 pixels, and the box
  // that holds both the advances and every glyph's ink.
  int64_t pen = 0;
  // Both edges start at the pen's origin, so an empty string is 0 wide and blank space before the
  // first ink still counts.
  int minX = 0, maxX = 0;
  for (size_t i = 0; i < utf8.size();) {
    int glyph = stbtt_FindGlyphIndex(&f.info, int(nextCodePoint(utf8, i)));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, glyph, inkScale, inkScale, &x0, &y0, &x1, &y1);
    if (x1 > x0) {
      // Glyphs sit on whole pixels, while pen carries the fraction on to the next one.
      int at = int(pen >> 6) + x0;
      minX = std::min(minX, at);
      maxX = std::max(maxX, at + (x1 - x0));
    }
    // Each advance is rounded to 1/64 pixel before it is summed: 1000 units at scale 32768 add
    // 500, or 7 pixels and 52/64.
    pen += ((advance * scale + 32) / 64 + 512) >> 10;
    maxX = std::max(maxX, int(pen >> 6));
  }
  return maxX - minX;
}

int FontMetrics::ascent(int px, bool bold) {
  const Face& f = face(bold);
  // Adding 63 before the shift rounds up to a whole pixel: 950/64 becomes 15, and so does 960/64.
  return int((mulFix(f.ascender, f.scale(std::clamp(px, 1, 1024))) + 63) >> 6);
}

int FontMetrics::lineSkip(int px, bool bold) {
  const Face& f = face(bold);
  return int((mulFix(f.height, f.scale(std::clamp(px, 1, 1024))) + 63) >> 6);
}

void FontMetrics::draw(std::string_view utf8, int px, bool bold, uint8_t* rgba, int canvasWidth, int canvasHeight,
                       int x, int y) {
  const Face& f = face(bold);
  px = std::clamp(px, 1, 1024);
  const int64_t scale = f.scale(px);
  const float inkScale = float(px) / float(f.unitsPerEm);
  const int baseline = y + ascent(px, bold);
  struct Placed {
    int glyph, at;
  };
  // Two passes are needed: the shift by minX is known only once every glyph has been placed.
  std::vector<Placed> placed;
  int64_t pen = 0;
  int minX = 0;
  for (size_t i = 0; i < utf8.size();) {
    int glyph = stbtt_FindGlyphIndex(&f.info, int(nextCodePoint(utf8, i)));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&f.info, glyph, &advance, &bearing);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, glyph, inkScale, inkScale, &x0, &y0, &x1, &y1);
    placed.push_back({glyph, int(pen >> 6)});
    if (x1 > x0) minX = std::min(minX, int(pen >> 6) + x0);
    pen += ((advance * scale + 32) / 64 + 512) >> 10;
  }
  std::vector<unsigned char> ink;
  for (const Placed& g : placed) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, g.glyph, inkScale, inkScale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    ink.assign(size_t(w) * h, 0);
    stbtt_MakeGlyphBitmap(&f.info, ink.data(), w, h, w, inkScale, inkScale, g.glyph);
    // With ink reaching to -2, minX moves all glyphs right by 2, so the leftmost ink lands on x.
    // y0 counts down from the baseline and is negative above it.
    const int left = x + g.at + x0 - minX, top = baseline + y0;
    for (int row = 0; row < h; ++row) {
      const int cy = top + row;
      if (cy < 0 || cy >= canvasHeight) continue;
      for (int col = 0; col < w; ++col) {
        const int cx = left + col;
        if (cx < 0 || cx >= canvasWidth) continue;
        uint8_t* p = rgba + (size_t(cy) * canvasWidth + cx) * 4;
        // Neighbouring glyphs may share a pixel: the stronger coverage wins.
        p[0] = p[1] = p[2] = 255;
        // The alpha already on the canvas takes part in the maximum, so a canvas cleared to 0 ends
        // up with the glyphs' coverage alone.
        p[3] = std::max(p[3], uint8_t(ink[size_t(row) * w + col]));
      }
    }
  }
}

}  // namespace engine
