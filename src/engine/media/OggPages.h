#pragma once
// Ogg decoders read a cut-off stream up to its last whole page without
// complaint; walking the pages first refuses a truncated or spliced file.
// Shared by the desktop's and the browser's sound decoders.
#include <cstddef>
#include <cstring>
#include <string_view>

#include "engine/core/Result.h"

namespace engine {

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
    lastEnds = (p[at + 5] & 0x04) != 0;
    at = end;
  }
  if (!lastEnds) return fail("Ogg file is cut short");
  return {};
}

}  // namespace engine
