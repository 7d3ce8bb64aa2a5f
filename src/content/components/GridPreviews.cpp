#include "content/components/GridPreviews.h"

#include "engine/core/Engine.h"
#include "engine/scene/UI.h"
#include "game/shell/ComfortSettings.h"

namespace content {

void GridPreviews::update() {
  auto* v = view.get();
  if (!v) return;
  // A screen shown earlier in this frame is placed only before drawing; its
  // cards must be in place now, or they would show without pictures for a frame.
  engine::layoutUi(engine());
  const engine::Vec2 lo = v->rectMin, hi = v->rectMin + v->rectSize;
  auto inView = [&](engine::Object& card) {
    auto* rt = card.get<engine::RectTransform>();
    if (!rt) return false;
    const engine::Vec2 min = rt->rectMin, max = rt->rectMin + rt->rectSize;
    return max.x > lo.x && min.x < hi.x && max.y > lo.y && min.y < hi.y;
  };
  const bool safe = game::ComfortSettings::safeColours();
  int made = 0;
  for (Card& c : cards) {
    auto* card = c.card.get();
    auto* holder = c.holder.get();
    if (!card || !holder) continue;
    // A likeness made in the other colour look is made again when next seen.
    if (c.made && c.safeColours != safe) {
      for (const auto& child : holder->children()) engine().destroy(child.get());
      c.made = false;
    }
    const bool seen = inView(*card);
    if (seen && !c.made && c.make && (madePerFrame <= 0 || made < madePerFrame)) {
      c.make(*holder);
      c.made = true;
      c.safeColours = safe;
      ++made;
    }
    if (holder->activeSelf() != seen) holder->setActive(seen);
  }
  if (auto* g = grid.get())
    for (const auto& card : g->children())
      if (engine::Object* holder = card->find(holderName); holder && !card->destroyed()) {
        const bool seen = inView(*card);
        if (holder->activeSelf() != seen) holder->setActive(seen);
      }
}

}  // namespace content
