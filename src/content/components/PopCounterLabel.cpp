/*
 * Polls the shared static pop count and rewrites the label only when the digits differ.
 */
#include "content/components/PopCounterLabel.h"

#include <string>

#include "game/toy/PopCountHandler.h"

namespace content {

void PopCounterLabel::update() {
  if (auto* t = label.get()) {
    std::string s = std::to_string(game::PopCountHandler::popCount);
    if (t->text != s) t->text = s;
  }
}

}  // namespace content
