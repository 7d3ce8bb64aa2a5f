#include "engine/core/TextDirection.h"

#include <algorithm>

namespace engine {

uint32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto byte = [&](size_t k) { return uint8_t(s[k]); };
  uint8_t b = byte(i++);
  if (b < 0x80) return b;
  int more = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : -1;
  if (more < 0) return 0xFFFD;
  uint32_t cp = b & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (byte(i++) & 0x3F);
  }
  return cp > 0x10FFFF ? 0xFFFD : cp;
}

TextDirection strongDirection(uint32_t cp) {
  using D = TextDirection;
  if (cp < 0x80) return (cp | 0x20) >= 'a' && (cp | 0x20) <= 'z' ? D::LeftToRight : D::Neutral;
  // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic and their
  // supplements and presentation forms; the old right-to-left scripts.
  if ((cp >= 0x0590 && cp <= 0x08FF) || (cp >= 0xFB1D && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF) ||
      (cp >= 0x10800 && cp <= 0x10FFF) || (cp >= 0x1E800 && cp <= 0x1EFFF)) {
    // Their digits, marks and signs are not strong.
    if ((cp >= 0x0660 && cp <= 0x066C) || (cp >= 0x06F0 && cp <= 0x06F9) || (cp >= 0x064B && cp <= 0x065F) ||
        cp == 0x0670 || (cp >= 0x06D6 && cp <= 0x06ED) || (cp >= 0x0591 && cp <= 0x05BD) || cp == 0x060C)
      return D::Neutral;
    return D::RightToLeft;
  }
  // Latin-1's signs, the combining marks, general punctuation, symbols,
  // arrows, shapes, CJK punctuation, the private use area, variation
  // selectors, half- and full-width signs, emoji.
  if (cp < 0xC0 || cp == 0xD7 || cp == 0xF7 || (cp >= 0x0300 && cp <= 0x036F) || (cp >= 0x2000 && cp <= 0x2BFF) ||
      (cp >= 0x3000 && cp <= 0x303F) || (cp >= 0xE000 && cp <= 0xF8FF) || (cp >= 0xFE00 && cp <= 0xFE6F) ||
      (cp >= 0xFF00 && cp <= 0xFF20) || (cp >= 0xFF3B && cp <= 0xFF40) || (cp >= 0xFF5B && cp <= 0xFF65) ||
      (cp >= 0x1F000 && cp <= 0x1FAFF) || cp == 0xFFFD)
    return D::Neutral;
  // Devanagari's signs and digits are weak; its letters are strong.
  if ((cp >= 0x0900 && cp <= 0x0903) || (cp >= 0x093A && cp <= 0x094F) || (cp >= 0x0951 && cp <= 0x0957) ||
      (cp >= 0x0962 && cp <= 0x096F))
    return D::Neutral;
  return D::LeftToRight;
}

TextDirection firstStrong(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();)
    if (TextDirection d = strongDirection(nextCodePoint(utf8, i)); d != TextDirection::Neutral) return d;
  return TextDirection::Neutral;
}

std::vector<size_t> visualOrder(const std::vector<TextDirection>& items, bool rightToLeft) {
  const TextDirection against = rightToLeft ? TextDirection::LeftToRight : TextDirection::RightToLeft;
  // Neutrals between two items against the paragraph go with them; the rest
  // take the paragraph's direction.
  std::vector<bool> flipped(items.size(), false);
  for (size_t i = 0; i < items.size();) {
    if (items[i] != against) {
      ++i;
      continue;
    }
    size_t end = i + 1, last = i;
    for (; end < items.size() && items[end] != (rightToLeft ? TextDirection::RightToLeft : TextDirection::LeftToRight);
         ++end)
      if (items[end] == against) last = end;
    for (size_t k = i; k <= last; ++k) flipped[k] = true;
    i = last + 1;
  }
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Groups against the paragraph are reversed first, then, in a right-to-left
  // paragraph, the whole line, which puts those groups back in their order.
  for (size_t i = 0; i < order.size();) {
    if (!flipped[i]) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < order.size() && flipped[end]) ++end;
    std::reverse(order.begin() + long(i), order.begin() + long(end));
    i = end;
  }
  if (rightToLeft) std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace engine
