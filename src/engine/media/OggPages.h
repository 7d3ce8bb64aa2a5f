#pragma once
// Ogg decoders read a cut-off stream up to its last whole page without
// complaint, and skip a page whose checksum is wrong as if it were not
// there; walking the pages first refuses a truncated, spliced or damaged
// file. Shared by the desktop's and the browser's sound decoders.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

// The Ogg page checksum: CRC-32 with the polynomial 0x04c11db7, most
// significant bit first, starting from 0 with nothing added at the end,
// over the whole page with its checksum field read as zeros.
inline uint32_t oggPageChecksum(const unsigned char* page, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    unsigned char b = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ b) & 0xff];
  }
  return crc;
}

inline Result<void> oggPagesWhole(std::string_view bytes) {
  auto p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size(), at = 0;
  bool lastEnds = false;
  while (at < n) {
    if (at + 27 > n || std::memcmp(p + at, "OggS", 4) != 0) {
      return fail(at + 27 > n ? "Ogg file is cut short" : "Ogg file is damaged");
    }
    size_t segments = p[at + 26];
    if (at + 27 + segments > n) return fail("Ogg file is cut short");
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += p[at + 27 + i];
    size_t end = at + 27 + segments + body;
    if (end > n) return fail("Ogg file is cut short");
    uint32_t stored =
        uint32_t(p[at + 22]) | uint32_t(p[at + 23]) << 8 | uint32_t(p[at + 24]) << 16 | uint32_t(p[at + 25]) << 24;
    if (oggPageChecksum(p + at, end - at) != stored) return fail("Ogg file is damaged (a page's checksum is wrong)");
    lastEnds = (p[at + 5] & 0x04) != 0;
    at = end;
  }
  if (!lastEnds) return fail("Ogg file is cut short");
  return {};
}

}  // namespace engine
