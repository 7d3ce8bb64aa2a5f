#include "content/components/GridPreviews.h"

namespace content {

void GridPreviews::update() {
  auto* v = view.get();
  if (!v) return;
  const engine::Vec2 lo = v->rectMin, hi = v->rectMin + v->rectSize;
  for (Card& c : cards) {
    auto* card = c.card.get();
    auto* holder = c.holder.get();
    if (!card || !holder) continue;
    auto* rt = card->get<engine::RectTransform>();
    if (!rt) continue;
    const engine::Vec2 min = rt->rectMin, max = rt->rectMin + rt->rectSize;
    const bool inView = max.x > lo.x && min.x < hi.x && max.y > lo.y && min.y < hi.y;
    if (inView && !c.made && c.make) {
      c.make(*holder);
      c.made = true;
    }
    if (holder->activeSelf() != inView) holder->setActive(inView);
  }
}

}  // namespace content
