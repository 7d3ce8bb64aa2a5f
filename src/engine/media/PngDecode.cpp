/*
 * Decodes 8-bit RGB and RGBA PNGs without interlacing through libdeflate, and returns false for
 * anything else or anything damaged it notices, leaving it to a general decoder. decodePngFast
 * checks the header, gathers the compressed data, inflates it in one call, has unfilter restore
 * the rows in place and then writes RGBA. `out` is touched only after the last check, so a false
 * return leaves it as it was.
 */
#include "engine/media/PngDecode.h"

#include <libdeflate.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {

namespace {

// PNG integers are big-endian: 00 00 01 00 gives 256 on any machine.
uint32_t be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Restores the rows in place, top to bottom, because filters 2 to 4 use the already restored row
// above. Each row is a filter byte and then `stride` bytes, so RGB rows 2 pixels wide start 7
// bytes apart. A filter byte above 4 fails the picture.
bool unfilter(unsigned char* raw, int width, int height, int bpp) {
  size_t stride = size_t(width) * size_t(bpp);
  unsigned char* prev = nullptr;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = raw + size_t(y) * (stride + 1);
    int filter = row[0];
    unsigned char* cur = row + 1;
    switch (filter) {
      case 0:
        break;
      case 1:
        // The first pixel has no left neighbour and stays as it is. Sums wrap at 256: 250 + 10
        // gives 4.
        for (size_t i = size_t(bpp); i < stride; ++i) cur[i] = uint8_t(cur[i] + cur[i - size_t(bpp)]);
        break;
      case 2:
        if (prev)
          for (size_t i = 0; i < stride; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
        break;
      case 3:
        for (size_t i = 0; i < stride; ++i) {
          int left = i >= size_t(bpp) ? cur[i - size_t(bpp)] : 0;
          int up = prev ? prev[i] : 0;
          // The sum is made in int, so its ninth bit survives the halving: 200 and 101 give 150.
          cur[i] = uint8_t(cur[i] + ((left + up) >> 1));
        }
        break;
      case 4:
        for (size_t i = 0; i < stride; ++i) {
          int a = i >= size_t(bpp) ? cur[i - size_t(bpp)] : 0;
          int b = prev ? prev[i] : 0;
          int c = prev && i >= size_t(bpp) ? prev[i - size_t(bpp)] : 0;
          // The Paeth predictor picks the neighbour nearest to a + b - c, with ties going to a,
          // then b. For a = 50, b = 80, c = 60, p is 70 and the distances are 20, 10 and 10, so b
          // is taken.
          int p = a + b - c;
          int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          int pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
          cur[i] = uint8_t(cur[i] + pred);
        }
        break;
      default:
        return false;
    }
    prev = cur;
  }
  return true;
}

}  // namespace

bool decodePngFast(std::string_view bytes, int maxSide, Texture& out) {
  static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  // The 8-byte signature and the 25-byte IHDR chunk must be there before the fixed offsets below
  // are read.
  if (n < 8 + 25 || std::memcmp(p, signature, 8) != 0) return false;
  // IHDR comes first.
  if (be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
  uint32_t width = be32(p + 16), height = be32(p + 20);
  int depth = p[24], colour = p[25], compression = p[26], filterMethod = p[27], interlace = p[28];
  if (width == 0 || height == 0) return false;
  if (width > uint32_t(maxSide) || height > uint32_t(maxSide)) return false;
  if (depth != 8 || (colour != 2 && colour != 6) || compression != 0 || filterMethod != 0 || interlace != 0)
    return false;
  int bpp = colour == 6 ? 4 : 3;

  // One IDAT chunk (the common case) is inflated where it lies; several are joined first.
  std::string joined;
  std::string_view idat;
  int idatChunks = 0;
  size_t at = 8 + 25;
  bool ended = false;
  while (at + 12 <= n) {
    uint32_t len = be32(p + at);
    const unsigned char* type = p + at + 4;
    // The loop condition keeps n - at at 12 or more, so this subtraction cannot wrap, whereas
    // adding a huge len to `at` could where size_t has 32 bits.
    if (len > n - at - 12) return false;  // cut short: let the general decoder say so
    if (std::memcmp(type, "IDAT", 4) == 0) {
      std::string_view body(reinterpret_cast<const char*>(p + at + 8), len);
      if (++idatChunks == 1) {
        idat = body;
      } else {
        if (idatChunks == 2) joined.assign(idat);
        joined.append(body);
        // Taken again after each append, since growing the string may move its buffer.
        idat = joined;
      }
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
      break;
    } else if (std::memcmp(type, "tRNS", 4) == 0 || std::memcmp(type, "PLTE", 4) == 0) {
      return false;  // colour keys: the general decoder knows them
    }
    at += 12 + len;
  }
  if (!ended || idat.empty()) return false;

  size_t stride = size_t(width) * size_t(bpp);
  // Each row carries one filter byte: 100 by 50 RGBA needs 50 * 401 = 20,050 bytes.
  size_t rawSize = size_t(height) * (stride + 1);
  auto* raw = static_cast<unsigned char*>(std::malloc(rawSize));
  if (!raw) return false;
  struct Free {
    unsigned char* p;
    ~Free() { std::free(p); }
  } freeRaw{raw};
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  if (!d) return false;
  size_t got = 0;
  auto rc = libdeflate_zlib_decompress(d, idat.data(), idat.size(), raw, rawSize, &got);
  libdeflate_free_decompressor(d);
  // A shorter result would leave the end of the malloc buffer uninitialised, so the size must
  // match exactly.
  if (rc != LIBDEFLATE_SUCCESS || got != rawSize) return false;
  if (!unfilter(raw, int(width), int(height), bpp)) return false;

  out.width = int(width);
  out.height = int(height);
  out.rgba.resize(size_t(width) * size_t(height) * 4);
  unsigned char* dst = out.rgba.data();
  for (uint32_t y = 0; y < height; ++y) {
    // The last + 1 steps over the row's filter byte.
    const unsigned char* src = raw + size_t(y) * (stride + 1) + 1;
    if (bpp == 4) {
      std::memcpy(dst, src, stride);
      dst += stride;
    } else {
      for (uint32_t x = 0; x < width; ++x, src += 3, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 255;
      }
    }
  }
  return true;
}

}  // namespace engine
