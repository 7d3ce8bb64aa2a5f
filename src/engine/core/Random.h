#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

inline constexpr std::string_view kHexDigits = "0123456789abcdef";

// `length` characters of `alphabet`, each drawn from the system's random
// device: for codes, keys and names that must not be guessed or repeat.
std::string randomCode(size_t length, std::string_view alphabet = kHexDigits);

}  // namespace engine
