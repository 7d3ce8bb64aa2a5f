// A saved toy's appearance list ("3?0?12?") as a damaged store may hold it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/toy/AppearanceList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto items = game::ParseAppearanceList(text);
  // One item per "?", the text after the last one dropped.
  size_t marks = 0;
  for (char c : text) marks += c == '?';
  if (items.size() != marks) __builtin_trap();
  return 0;
}
