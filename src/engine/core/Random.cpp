/*
 * Makes random codes, each character picked independently.
 */
#include "engine/core/Random.h"

#include <random>

namespace engine {

std::string randomCode(size_t length, std::string_view alphabet) {
  std::random_device rd;
  // Bounds are inclusive; the alphabet must not be empty.
  std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
  std::string out;
  out.reserve(length);
  for (size_t i = 0; i < length; ++i) out += alphabet[pick(rd)];
  return out;
}

}  // namespace engine
