#include "engine/media/ImageDecode.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/media/PngDecode.h"

namespace engine {

namespace {

std::string withReason(const char* what) {
  const char* why = stbi_failure_reason();
  return std::string(what) + (why ? std::string(" (") + why + ")" : "");
}

// sRGB <-> linear light, for filtering colours the way the eye adds them.
struct SrgbTables {
  std::array<float, 256> toLinear;
  std::array<uint8_t, 4096> toSrgb;
  SrgbTables() {
    for (int i = 0; i < 256; ++i) {
      double c = i / 255.0;
      toLinear[size_t(i)] = float(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    for (int i = 0; i < 4096; ++i) {
      double l = i / 4095.0;
      double c = l <= 0.0031308 ? l * 12.92 : 1.055 * std::pow(l, 1.0 / 2.4) - 0.055;
      toSrgb[size_t(i)] = uint8_t(std::clamp(std::lround(c * 255.0), 0L, 255L));
    }
  }
};
const SrgbTables& srgb() {
  static const SrgbTables t;
  return t;
}

// Which source pixels cover one output pixel, and by how much.
struct Span {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Span> spans(int from, int to) {
  std::vector<Span> out(static_cast<size_t>(to));
  double scale = double(from) / to;
  for (int i = 0; i < to; ++i) {
    double a = i * scale, b = (i + 1) * scale;
    int first = int(std::floor(a));
    int last = std::min(from - 1, int(std::ceil(b)) - 1);
    Span& s = out[size_t(i)];
    s.first = first;
    for (int j = first; j <= last; ++j) {
      double w = std::min(b, double(j + 1)) - std::max(a, double(j));
      s.weights.push_back(float(w / scale));
    }
  }
  return out;
}

uint32_t readU16(const unsigned char* p, bool big) {
  return big ? uint32_t(p[0] << 8 | p[1]) : uint32_t(p[1] << 8 | p[0]);
}
uint32_t readU32(const unsigned char* p, bool big) {
  return big ? (readU16(p, true) << 16 | readU16(p + 2, true)) : (readU16(p + 2, false) << 16 | readU16(p, false));
}

// The EXIF orientation of a JPEG (1 to 8; 1 when absent or unreadable).
// Phone cameras store pictures as the sensor saw them and say here how to
// turn them; without it a portrait photo shows on its side.
int jpegOrientation(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return 1;
  size_t at = 2;
  while (at + 4 <= n && p[at] == 0xFF) {
    int marker = p[at + 1];
    if (marker == 0xDA || marker == 0xD9) break;  // image data begins: no more headers
    size_t len = size_t(p[at + 2] << 8 | p[at + 3]);
    if (len < 2 || at + 2 + len > n) break;
    const unsigned char* seg = p + at + 4;
    size_t segLen = len - 2;
    if (marker == 0xE1 && segLen >= 14 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
      const unsigned char* tiff = seg + 6;
      size_t tiffLen = segLen - 6;
      bool big = tiff[0] == 'M' && tiff[1] == 'M';
      if (!big && !(tiff[0] == 'I' && tiff[1] == 'I')) return 1;
      if (readU16(tiff + 2, big) != 42) return 1;
      size_t ifd = readU32(tiff + 4, big);
      if (ifd + 2 > tiffLen) return 1;
      size_t count = readU16(tiff + ifd, big);
      for (size_t i = 0; i < count; ++i) {
        size_t e = ifd + 2 + i * 12;
        if (e + 12 > tiffLen) return 1;
        if (readU16(tiff + e, big) == 0x0112 && readU16(tiff + e + 2, big) == 3) {
          int v = int(readU16(tiff + e + 8, big));
          return v >= 1 && v <= 8 ? v : 1;
        }
      }
      return 1;
    }
    at += 2 + len;
  }
  return 1;
}

// Turns and mirrors the pixels as the EXIF orientation asks.
void applyOrientation(Texture& t, int orientation) {
  if (orientation <= 1 || orientation > 8) return;
  int w = t.width, h = t.height;
  bool swap = orientation >= 5;
  int ow = swap ? h : w, oh = swap ? w : h;
  std::vector<uint8_t> out(t.rgba.size());
  for (int y = 0; y < oh; ++y)
    for (int x = 0; x < ow; ++x) {
      int sx = x, sy = y;
      switch (orientation) {
        case 2:
          sx = w - 1 - x;
          break;
        case 3:
          sx = w - 1 - x, sy = h - 1 - y;
          break;
        case 4:
          sy = h - 1 - y;
          break;
        case 5:
          sx = y, sy = x;
          break;
        case 6:
          sx = y, sy = h - 1 - x;
          break;
        case 7:
          sx = w - 1 - y, sy = h - 1 - x;
          break;
        case 8:
          sx = w - 1 - y, sy = x;
          break;
      }
      std::memcpy(&out[(size_t(y) * size_t(ow) + size_t(x)) * 4], &t.rgba[(size_t(sy) * size_t(w) + size_t(sx)) * 4],
                  4);
    }
  t.rgba = std::move(out);
  t.width = ow;
  t.height = oh;
}

}  // namespace

Result<std::shared_ptr<Texture>> decodeImageToTexture(std::string_view bytes, std::string name) {
  if (bytes.empty()) return fail("no picture data");
  if (bytes.size() > size_t(INT_MAX)) return fail("picture data too large");
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->version = 1;
  if (decodePngFast(bytes, kMaxImageSide, *t)) return t;

  auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = int(bytes.size());
  int w = 0, h = 0, comp = 0;
  // Read the size first so that a huge picture is refused before its pixels are allocated.
  if (!stbi_info_from_memory(data, len, &w, &h, &comp)) return fail(withReason("not a picture of a known format"));
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    return fail("picture is " + std::to_string(w) + " x " + std::to_string(h) + " pixels, over the " +
                std::to_string(kMaxImageSide) + " pixel limit per side");
  }
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &comp, 4);
  if (!pixels) return fail(withReason("damaged picture"));
  t->width = w;
  t->height = h;
  t->rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  stbi_image_free(pixels);
  applyOrientation(*t, jpegOrientation(bytes));
  return t;
}

std::shared_ptr<Texture> scaleToFit(const std::shared_ptr<Texture>& texture, int maxSide) {
  if (!texture || maxSide <= 0) return texture;
  int w = texture->width, h = texture->height;
  if (w <= 0 || h <= 0 || texture->rgba.size() < size_t(w) * size_t(h) * 4) return texture;
  int larger = std::max(w, h);
  if (larger <= maxSide) return texture;
  double k = double(maxSide) / larger;
  int nw = std::clamp(int(std::lround(w * k)), 1, maxSide);
  int nh = std::clamp(int(std::lround(h * k)), 1, maxSide);

  // Area averaging: every output pixel is the mean of the source area it
  // covers, in linear light, weighted by alpha, so that shrinking neither
  // aliases nor darkens nor lets transparent pixels bleed their colour.
  const auto& tab = srgb();
  auto cols = spans(w, nw), rows = spans(h, nh);
  std::vector<float> line(size_t(nw) * 4);  // one source row, filtered across
  std::vector<float> acc(size_t(nw) * 4);   // one output row, filtered down
  auto out = std::make_shared<Texture>();
  out->name = texture->name;
  out->width = nw;
  out->height = nh;
  out->rgba.resize(size_t(nw) * size_t(nh) * 4);
  out->version = 1;
  const uint8_t* src = texture->rgba.data();
  for (int oy = 0; oy < nh; ++oy) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    const Span& r = rows[size_t(oy)];
    for (size_t j = 0; j < r.weights.size(); ++j) {
      const uint8_t* row = src + size_t(r.first + int(j)) * size_t(w) * 4;
      for (int ox = 0; ox < nw; ++ox) {
        const Span& c = cols[size_t(ox)];
        float cr = 0, cg = 0, cb = 0, ca = 0;
        const uint8_t* p = row + size_t(c.first) * 4;
        for (float wt : c.weights) {
          float a = p[3] * (1.0f / 255.0f) * wt;
          cr += tab.toLinear[p[0]] * a;
          cg += tab.toLinear[p[1]] * a;
          cb += tab.toLinear[p[2]] * a;
          ca += a;
          p += 4;
        }
        float* l = &line[size_t(ox) * 4];
        l[0] = cr, l[1] = cg, l[2] = cb, l[3] = ca;
      }
      float wr = r.weights[j];
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += line[i] * wr;
    }
    uint8_t* dst = out->rgba.data() + size_t(oy) * size_t(nw) * 4;
    for (int ox = 0; ox < nw; ++ox, dst += 4) {
      const float* a = &acc[size_t(ox) * 4];
      float alpha = a[3];
      if (alpha <= 0.0f) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
        continue;
      }
      for (int c = 0; c < 3; ++c) {
        float v = std::clamp(a[c] / alpha, 0.0f, 1.0f);
        dst[c] = tab.toSrgb[size_t(v * 4095.0f + 0.5f)];
      }
      dst[3] = uint8_t(std::clamp(std::lround(alpha * 255.0f), 0L, 255L));
    }
  }
  return out;
}

}  // namespace engine
