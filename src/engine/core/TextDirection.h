#pragma once
// Which way a text reads: its characters' strong directions, and the order a
// line's pieces are shown in. Shared by the layout and the fonts, so the
// measurer and the renderer put a mixed line in the same order.
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

enum class TextDirection : uint8_t { Neutral, LeftToRight, RightToLeft };

// The next code point of `s` from `i` (moved past it); a byte that starts no
// valid sequence reads as U+FFFD, as the fonts show it.
uint32_t nextCodePoint(std::string_view s, size_t& i);

// A character's own direction: right to left for the Hebrew and Arabic
// letters (and the scripts written like them), left to right for the other
// letters, neutral for digits, spaces, punctuation, symbols and marks.
TextDirection strongDirection(uint32_t cp);

// The direction of the first strong character of `utf8`, or Neutral.
TextDirection firstStrong(std::string_view utf8);

// Whether a paragraph of `utf8` reads right to left: its first strong
// character does.
inline bool readsRightToLeft(std::string_view utf8) { return firstStrong(utf8) == TextDirection::RightToLeft; }

// The order in which items of these directions, in reading order, are shown
// from left to right in a paragraph of that direction: the items against the
// paragraph's direction keep their own order as a group, neutral items take
// the paragraph's. Returns indexes into `items`.
std::vector<size_t> visualOrder(const std::vector<TextDirection>& items, bool rightToLeft);

}  // namespace engine
