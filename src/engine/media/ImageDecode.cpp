#include "engine/media/ImageDecode.h"

#include <stb_image.h>
#if !defined(__EMSCRIPTEN__)
#include <turbojpeg.h>
#endif

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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

bool startsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && bytes.substr(0, magic.size()) == magic;
}

bool isJpeg(std::string_view b) { return startsWith(b, std::string_view("\xFF\xD8\xFF", 3)); }
bool isPng(std::string_view b) { return startsWith(b, std::string_view("\x89PNG\r\n\x1a\n", 8)); }

const char* formatOf(std::string_view b) {
  if (isJpeg(b)) return "JPEG";
  if (isPng(b)) return "PNG";
  if (startsWith(b, "GIF8")) return "GIF";
  if (startsWith(b, "BM")) return "BMP";
  if (startsWith(b, "P5") || startsWith(b, "P6")) return "PNM";
  return "picture";
}

std::string sizeText(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }

std::string noMemory(int w, int h) { return "not enough memory for a " + sizeText(w, h) + " picture"; }

std::string megapixels(int64_t pixels) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", double(pixels) / (1024.0 * 1024.0));
  return buf;
}

std::string overBudget(const ImageHeader& h, int64_t maxPixels) {
  return "picture is " + sizeText(h.width, h.height) + " pixels" + (h.bytesPerSample > 1 ? " of 16-bit samples" : "") +
         ", over the " + megapixels(maxPixels) + " megapixel budget";
}

int64_t cost(int64_t w, int64_t h, int bytesPerSample) { return w * h * bytesPerSample; }

#if !defined(__EMSCRIPTEN__)
struct TjHandle {
  tjhandle h = tjInitDecompress();
  ~TjHandle() {
    if (h) tjDestroy(h);
  }
};

std::string tjError(tjhandle h) {
  std::string why = tjGetErrorStr2(h);
  while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
  for (char& c : why)
    if (c == '\n' || c == '\r') c = ' ';
  return why;
}
#endif

// Compressed pixel data can be at most this many times smaller than the rows
// it inflates to (deflate's own bound is about 1032).
constexpr int64_t kDeflateRatio = 1100;

// Whether the file holds enough data for what its header promises, so that a
// lying header is refused before its pixels are allocated.
bool plausible(std::string_view bytes, const ImageHeader& h) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  const int64_t size = int64_t(bytes.size());
  auto le16 = [p](size_t at) { return int64_t(p[at] | p[at + 1] << 8); };
  auto le32 = [p](size_t at) {
    return int64_t(uint32_t(p[at] | p[at + 1] << 8 | p[at + 2] << 16 | uint32_t(p[at + 3]) << 24));
  };
  if (startsWith(bytes, "P5") || startsWith(bytes, "P6"))
    return size >= cost(h.width, h.height, h.bytesPerSample) * h.channels;
  // Uncompressed BMP and TGA rows have a size the file must hold; the
  // decoder would fill what is missing with black.
  if (startsWith(bytes, "BM") && size >= 34 && (le32(30) == 0 || le32(30) == 3)) {
    int64_t stride = (int64_t(h.width) * le16(28) + 31) / 32 * 4;
    return size >= le32(10) + stride * h.height;
  }
  if (std::strcmp(h.format, "picture") == 0 && size >= 18 && (p[2] == 1 || p[2] == 2 || p[2] == 3)) {
    int64_t palette = p[1] ? le16(5) * ((p[7] + 7) / 8) : 0;
    return size >= 18 + p[0] + palette + int64_t(h.width) * h.height * ((p[16] + 7) / 8);
  }
  // A GIF ends with its trailer; one cut short ends anywhere else.
  if (startsWith(bytes, "GIF8")) {
    size_t end = bytes.find_last_not_of('\0');
    return end != std::string_view::npos && bytes[end] == ';';
  }
  if (!isPng(bytes) || bytes.size() < 33) return true;
  size_t n = bytes.size(), at = 8;
  int64_t compressed = 0;
  while (at + 12 <= n) {
    uint32_t len = uint32_t(p[at]) << 24 | uint32_t(p[at + 1]) << 16 | uint32_t(p[at + 2]) << 8 | p[at + 3];
    if (len > n - at - 12) {
      compressed += int64_t(n - at - 12);
      break;
    }
    if (std::memcmp(p + at + 4, "IDAT", 4) == 0) compressed += len;
    at += 12 + len;
  }
  // The filtered rows as stored: samples per pixel by colour type, bits per sample.
  int colour = p[25], depth = p[24];
  int samples = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
  int64_t rows = int64_t(h.height) * (1 + (int64_t(h.width) * samples * depth + 7) / 8);
  return compressed * kDeflateRatio + 4096 >= rows;
}

// The browser build has no libjpeg-turbo: its JPEGs go through stb_image at
// their full size, checked against the budget as the other formats are.
#if defined(__EMSCRIPTEN__)
bool scaledJpeg(std::string_view) { return false; }
#else
bool scaledJpeg(std::string_view bytes) { return isJpeg(bytes); }

// The smallest of libjpeg-turbo's reduced scales at which the larger side is
// still about `shownSide` (within a tenth: the difference does not show, and
// it spares a second scaling) or the full size when 0, and the picture is
// within the budget; the largest within the budget when none is both.
bool jpegScale(int w, int h, int shownSide, int64_t maxPixels, int& outW, int& outH) {
  int count = 0;
  tjscalingfactor* factors = tjGetScalingFactors(&count);
  bool found = false;
  int bestW = 0, bestH = 0;
  for (int i = 0; i < count; ++i) {
    const tjscalingfactor f = factors[i];
    if (f.num > f.denom) continue;
    int sw = TJSCALED(w, f), sh = TJSCALED(h, f);
    if (sw > kMaxImageSide || sh > kMaxImageSide || cost(sw, sh, 1) > maxPixels) continue;
    bool showsWhole = shownSide > 0 && std::max(sw, sh) * 10 >= shownSide * 9;
    if (!found) {
      found = true;
      bestW = sw, bestH = sh;
      continue;
    }
    bool bestShows = shownSide > 0 && std::max(bestW, bestH) * 10 >= shownSide * 9;
    int64_t size = cost(sw, sh, 1), best = cost(bestW, bestH, 1);
    // Prefer a scale that still shows the picture sharp, and among those the
    // cheapest; otherwise the largest there is.
    if (showsWhole && (!bestShows || size < best)) bestW = sw, bestH = sh;
    if (!showsWhole && !bestShows && size > best) bestW = sw, bestH = sh;
  }
  outW = bestW, outH = bestH;
  return found;
}

Result<std::shared_ptr<Texture>> decodeJpeg(std::string_view bytes, std::shared_ptr<Texture> t, int shownSide,
                                            int64_t maxPixels) {
  TjHandle tj;
  if (!tj.h) return fail("JPEG decoder could not start");
  auto data = reinterpret_cast<const unsigned char*>(bytes.data());
  int w = 0, h = 0, subsamp = 0, colourspace = 0;
  if (tjDecompressHeader3(tj.h, data, static_cast<unsigned long>(bytes.size()), &w, &h, &subsamp, &colourspace) != 0)
    return fail("damaged JPEG (" + tjError(tj.h) + ")");
  if (w <= 0 || h <= 0) return fail("damaged JPEG (no size)");
  int sw = 0, sh = 0;
  if (!jpegScale(w, h, shownSide, maxPixels, sw, sh)) {
    ImageHeader header{"JPEG", w, h, 3, 1};
    return fail(overBudget(header, maxPixels) + " even at an eighth of its size");
  }
  t->width = sw;
  t->height = sh;
  t->rgba.resize(size_t(sw) * size_t(sh) * 4);
  if (tjDecompress2(tj.h, data, static_cast<unsigned long>(bytes.size()), t->rgba.data(), sw, 0, sh, TJPF_RGBA, 0) !=
      0) {
    std::string why = tjError(tj.h);
    if (why.find("emory") != std::string::npos) return fail(noMemory(w, h));
    // A warning leaves a decoded picture; one cut short shows grey where data
    // is missing, so it is refused like any cut-off file.
    if (tjGetErrorCode(tj.h) == TJERR_FATAL || why.find("Premature end") != std::string::npos)
      return fail("damaged JPEG (" + why + ")");
  }
  return t;
}
#endif

Result<std::shared_ptr<Texture>> decodeOther(std::string_view bytes, std::shared_ptr<Texture> t,
                                             const ImageHeader& header) {
  if (decodePngFast(bytes, kMaxImageSide, *t)) return t;
  auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int w = 0, h = 0, comp = 0;
  stbi_uc* pixels = stbi_load_from_memory(data, int(bytes.size()), &w, &h, &comp, 4);
  if (!pixels) {
    const char* why = stbi_failure_reason();
    if (why && std::strcmp(why, "outofmem") == 0) return fail(noMemory(header.width, header.height));
    // stb's reason is not always its last failure: a decode that found no
    // memory may say why an earlier format did not fit. What it needs (the
    // rows as stored, its output and our copy) tells them apart.
    int64_t need = cost(header.width, header.height, header.bytesPerSample) * (header.channels + 8);
    if (void* probe = std::malloc(size_t(need))) {
      std::free(probe);
    } else {
      return fail(noMemory(header.width, header.height));
    }
    return fail(withReason("damaged picture"));
  }
  struct Free {
    stbi_uc* p;
    ~Free() { stbi_image_free(p); }
  } freePixels{pixels};
  t->width = w;
  t->height = h;
  t->rgba.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
  return t;
}

Result<std::shared_ptr<Texture>> decode(std::string_view bytes, std::string name, int shownSide, int64_t maxPixels,
                                        const std::atomic<bool>* cancel) {
  auto stopped = [cancel] { return cancel && cancel->load(std::memory_order_relaxed); };
  auto header = readImageHeader(bytes);
  if (!header) return fail(header.error());
  const ImageHeader& hd = *header;
  if (!scaledJpeg(bytes)) {
    if (hd.width > kMaxImageSide || hd.height > kMaxImageSide) {
      return fail("picture is " + sizeText(hd.width, hd.height) + " pixels, over the " + std::to_string(kMaxImageSide) +
                  " pixel limit per side");
    }
    if (cost(hd.width, hd.height, hd.bytesPerSample) > maxPixels) return fail(overBudget(hd, maxPixels));
    if (!plausible(bytes, hd)) {
      return fail("picture data is cut short (the header says " + sizeText(hd.width, hd.height) + ")");
    }
  }
  if (stopped()) return fail(kPictureStopped);
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->version = 1;
#if defined(__EMSCRIPTEN__)
  auto decoded = decodeOther(bytes, t, hd);
#else
  auto decoded = scaledJpeg(bytes) ? decodeJpeg(bytes, t, shownSide, maxPixels) : decodeOther(bytes, t, hd);
#endif
  if (!decoded) return decoded;
  if (stopped()) return fail(kPictureStopped);
  if (isJpeg(bytes)) applyOrientation(*t, jpegOrientation(bytes));
  if (stopped()) return fail(kPictureStopped);
  return scaleToFit(t, shownSide);
}

}  // namespace

Result<ImageHeader> readImageHeader(std::string_view bytes) {
  if (bytes.empty()) return fail("no picture data");
  if (bytes.size() > size_t(INT_MAX)) return fail("picture data too large");
  ImageHeader h;
  h.format = formatOf(bytes);
#if !defined(__EMSCRIPTEN__)
  if (isJpeg(bytes)) {
    TjHandle tj;
    int subsamp = 0, colourspace = 0;
    if (!tj.h) return fail("JPEG decoder could not start");
    if (tjDecompressHeader3(tj.h, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &h.width, &h.height, &subsamp, &colourspace) != 0)
      return fail("damaged JPEG (" + tjError(tj.h) + ")");
    h.channels = colourspace == TJCS_GRAY ? 1 : colourspace == TJCS_CMYK || colourspace == TJCS_YCCK ? 4 : 3;
    return h;
  }
#endif
  auto data = reinterpret_cast<const stbi_uc*>(bytes.data());
  int len = int(bytes.size());
  if (!stbi_info_from_memory(data, len, &h.width, &h.height, &h.channels))
    return fail(withReason("not a picture of a known format"));
  if (h.width <= 0 || h.height <= 0) return fail("damaged picture (no size)");
  h.bytesPerSample = stbi_is_16_bit_from_memory(data, len) ? 2 : 1;
  return h;
}

Result<std::shared_ptr<Texture>> decodeImage(std::string_view bytes, std::string name, int shownSide, int64_t maxPixels,
                                             const std::atomic<bool>* cancel) {
  try {
    return decode(bytes, std::move(name), shownSide, maxPixels, cancel);
  } catch (const std::bad_alloc&) {
    // Whatever was made is freed on the way out; the game goes on without the picture.
    auto header = readImageHeader(bytes);
    return fail(header ? noMemory(header->width, header->height) : std::string("not enough memory for the picture"));
  }
}

const std::vector<std::string>& imageFileExtensions() {
  static const std::vector<std::string> list = {"jpg", "jpeg", "jpe", "jfif", "png", "gif",
                                                "bmp", "tga",  "ppm", "pgm",  "pnm"};
  return list;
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
