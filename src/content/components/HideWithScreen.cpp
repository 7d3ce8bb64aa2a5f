/*
 * Treats a missing screen like a hidden one and switches off each active child.
 */
#include "content/components/HideWithScreen.h"

namespace content {

void HideWithScreen::update() {
  auto* s = screen.get();
  if (s && s->activeInHierarchy()) return;
  for (auto& child : object().children())
    if (child->activeSelf()) child->setActive(false);
}

}  // namespace content
