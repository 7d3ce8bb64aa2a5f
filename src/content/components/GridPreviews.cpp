#include "content/components/GridPreviews.h"

#include "engine/scene/UI.h"

namespace content {

void GridPreviews::update() {
  auto* v = view.get();
  if (!v) return;
  // A screen shown earlier in this frame is placed only before drawing; its
  // cards must be in place now, or they would show without pictures for a frame.
  engine::layoutUi(engine());
  const engine::Vec2 lo = v->rectMin, hi = v->rectMin + v->rectSize;
  int made = 0;
  for (Card& c : cards) {
    auto* card = c.card.get();
    auto* holder = c.holder.get();
    if (!card || !holder) continue;
    auto* rt = card->get<engine::RectTransform>();
    if (!rt) continue;
    const engine::Vec2 min = rt->rectMin, max = rt->rectMin + rt->rectSize;
    const bool inView = max.x > lo.x && min.x < hi.x && max.y > lo.y && min.y < hi.y;
    if (inView && !c.made && c.make && (madePerFrame <= 0 || made < madePerFrame)) {
      c.make(*holder);
      c.made = true;
      ++made;
    }
    if (holder->activeSelf() != inView) holder->setActive(inView);
  }
}

}  // namespace content
