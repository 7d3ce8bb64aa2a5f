#include "engine/core/Inspect.h"

#include <charconv>
#include <cstdlib>

namespace engine {

double Inspector::shortest(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::strtod(std::string(buf, r.ptr).c_str(), nullptr);
}

}  // namespace engine
