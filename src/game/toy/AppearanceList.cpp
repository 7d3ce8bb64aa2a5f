/*
 * Turns a saved appearance string into material indices and assigns the matching catalogue
 * materials to one or two renderer lists. Parsing never fails: a bad item becomes 0 and keeps its
 * place, so later items still line up with their slots.
 */
#include "game/toy/AppearanceList.h"

#include <charconv>

#include "engine/core/Log.h"
#include "game/toy/MaterialHandler.h"

namespace game {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int32_t parseItem(const char* first, const char* last) {
  while (first < last && isSpace(*first)) ++first;
  while (last > first && isSpace(last[-1])) --last;
  // from_chars accepts a leading minus but not a plus, so the plus is skipped by hand.
  if (first < last && *first == '+') {
    ++first;
    if (first < last && *first == '-') return 0;  // "+-5" is not a number
  }
  int32_t value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value);
  // An empty item, trailing text as in "12a" and a value beyond 32 bits all end here.
  if (ec != std::errc() || ptr != last) return 0;
  return value;
}

}  // namespace

std::vector<int32_t> ParseAppearanceList(const std::string& database_string) {
  std::vector<int32_t> items;
  size_t begin = 0;
  for (;;) {
    size_t end = database_string.find('?', begin);
    if (end == std::string::npos) break;  // the piece after the last "?" is dropped
    items.push_back(parseItem(database_string.data() + begin, database_string.data() + end));
    begin = end + 1;
  }
  return items;
}

void PaintAppearanceList(const std::string& database_string, const RendererList& first, const RendererList* second) {
  auto items = ParseAppearanceList(database_string);
  // A string without any "?" yields no items and leaves the renderers unchanged.
  if (items.empty()) return;
  MaterialHandler* catalogue = MaterialHandler::Instance.get();
  if (!catalogue) {
    engine::debugLog("Cannot paint the toy: no MaterialHandler in the scene");
    return;
  }
  for (size_t i = 0; i < items.size(); ++i) {
    // Stops once both lists are used up: with 2 and 3 renderers and 5 items, the loop ends at i =
    // 3.
    if (i >= first.size() && (!second || i >= second->size())) break;
    if (i < first.size())
      if (auto* r = first[i].get()) r->material = catalogue->GetCurrentMaterial(items[i]);
    if (second && i < second->size())
      if (auto* r = (*second)[i].get()) r->material = catalogue->GetCurrentMaterial(items[i]);
  }
}

}  // namespace game
