/*
 * Compares the hint's own active flag first, so setActive runs only on a change.
 */
#include "content/components/EmptyHint.h"

namespace content {

void EmptyHint::update() {
  auto* l = list.get();
  auto* h = hint.get();
  if (l && h && h->activeSelf() != l->children().empty()) h->setActive(l->children().empty());
}

}  // namespace content
