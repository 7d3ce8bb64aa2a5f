#include "engine/core/Inspect.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace engine {

double Inspector::shortest(float v) {
  char buf[32];
#if defined(__EMSCRIPTEN__)
  // The browser's libc++ has no float to_chars: the fewest digits that read back as v.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, double(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return std::strtod(buf, nullptr);
#else
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
#endif
}

}  // namespace engine
