#pragma once
// Valid PNGs of any size, depth and colour type written by hand, every row
// zero, so that a picture of many megapixels is a file of a few kilobytes
// (the shape of a decompression bomb). `idat` replaces the compressed rows
// when given: a header that promises more than the file holds.
#include <libdeflate.h>

#include <cstdint>
#include <string>

namespace testing_support {

inline void putBe32(std::string& o, uint32_t v) {
  for (int s : {24, 16, 8, 0}) o.push_back(char((v >> s) & 0xFF));
}

inline void pngChunk(std::string& png, const char* type, const std::string& body) {
  putBe32(png, uint32_t(body.size()));
  std::string typed = std::string(type, 4) + body;
  png += typed;
  putBe32(png, libdeflate_crc32(0, typed.data(), typed.size()));
}

inline std::string pngOf(uint32_t w, uint32_t h, int depth, int colour, const std::string* idat = nullptr) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  putBe32(ihdr, w);
  putBe32(ihdr, h);
  ihdr += char(depth);
  ihdr += char(colour);
  ihdr += std::string(3, '\0');
  pngChunk(png, "IHDR", ihdr);
  if (idat) {
    pngChunk(png, "IDAT", *idat);
  } else {
    int samples = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
    size_t rows = size_t(h) * (1 + (size_t(w) * size_t(samples) * size_t(depth) + 7) / 8);
    std::string raw(rows, '\0');
    auto* c = libdeflate_alloc_compressor(6);
    std::string z(libdeflate_zlib_compress_bound(c, raw.size()), '\0');
    z.resize(libdeflate_zlib_compress(c, raw.data(), raw.size(), z.data(), z.size()));
    libdeflate_free_compressor(c);
    pngChunk(png, "IDAT", z);
  }
  pngChunk(png, "IEND", "");
  return png;
}

}  // namespace testing_support
