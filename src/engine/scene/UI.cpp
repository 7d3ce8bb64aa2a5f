#include "engine/scene/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/scene/Pointer.h"

namespace engine {

namespace {

constexpr float kDragThreshold = 24.0f;  // screen pixels before a press becomes a scroll

Canvas* canvasOf(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (auto c = p->get<Canvas>()) return c;
  return nullptr;
}

bool catchesPointer(const Object& o) {
  if (o.get<Selectable>() || o.get<ScrollView>()) return true;
  for (auto& c : o.components())
    if (auto g = dynamic_cast<Graphic*>(c.get()); g && g->raycastTarget && g->isActiveAndEnabled()) return true;
  return false;
}

void hitTest(Object& o, Vec2 canvasPt, Object*& best) {
  if (!o.activeSelf()) return;
  if (auto rt = o.get<RectTransform>()) {
    Vec2 mn = rt->rectMin, mx = rt->rectMin + rt->rectSize;
    bool inside = canvasPt.x >= mn.x && canvasPt.x <= mx.x && canvasPt.y >= mn.y && canvasPt.y <= mx.y;
    if (inside && catchesPointer(o)) best = &o;
    // A scroll view clips what lies outside it.
    if (!inside && o.get<ScrollView>()) return;
  }
  for (auto& ch : o.children()) hitTest(*ch, canvasPt, best);
}

template <class T>
T* inSelfOrParents(Object* o) {
  for (; o; o = o->parent())
    if (auto c = o->get<T>()) return c;
  return nullptr;
}

}  // namespace

void layoutUiChildren(Object& parent, Vec2 parentMin, Vec2 parentSize, Vec2 parentPivotPos) {
  if (auto grid = parent.get<GridLayout>()) {
    int col = 0, row = 0, count = 0;
    int columns = std::max(1, grid->columns);
    for (auto& ch : parent.children()) {
      auto* rt = ch->get<RectTransform>();
      if (!rt || !ch->activeSelf()) continue;
      col = count % columns;
      row = count / columns;
      rt->anchorMin = rt->anchorMax = {0.0f, 1.0f};
      rt->pivot = {0.5f, 0.5f};
      rt->sizeDelta = grid->cellSize;
      rt->anchoredPosition = {grid->padding + col * (grid->cellSize.x + grid->spacing.x) + grid->cellSize.x * 0.5f,
                              -(grid->padding + row * (grid->cellSize.y + grid->spacing.y) + grid->cellSize.y * 0.5f)};
      ++count;
    }
  }
  for (auto& ch : parent.children()) {
    auto* rt = ch->get<RectTransform>();
    if (!rt) continue;  // a 3D object under a UI element keeps its own placement
    Vec2 aMin = parentMin + rt->anchorMin * parentSize;
    Vec2 aMax = parentMin + rt->anchorMax * parentSize;
    Vec2 size = (aMax - aMin) + rt->sizeDelta;
    Vec2 pivotPos = aMin + (aMax - aMin) * rt->pivot + rt->anchoredPosition;
    rt->rectSize = size;
    rt->rectMin = pivotPos - size * rt->pivot;
    Vec2 local = pivotPos - parentPivotPos;
    ch->transform.localPosition.x = local.x;
    ch->transform.localPosition.y = local.y;
    if (auto grid = ch->get<GridLayout>(); grid && grid->fitHeight) {
      int n = 0;
      for (auto& g : ch->children())
        if (g->activeSelf() && g->get<RectTransform>()) ++n;
      int rows = (n + std::max(1, grid->columns) - 1) / std::max(1, grid->columns);
      float h = 2 * grid->padding + rows * grid->cellSize.y + std::max(0, rows - 1) * grid->spacing.y;
      if (rt->anchorMin.y == rt->anchorMax.y) {
        rt->sizeDelta.y = h;
      }
    }
    if (auto sv = ch->get<ScrollView>(); sv && sv->content) {
      float contentH = sv->content->rectSize.y;
      float maxScroll = std::max(0.0f, contentH - size.y);
      sv->scroll = std::clamp(sv->scroll, 0.0f, maxScroll);
      sv->content->anchoredPosition.y = sv->scroll;
    }
    layoutUiChildren(*ch, rt->rectMin, rt->rectSize, pivotPos);
  }
}

Rect uiScreenRect(Engine& engine, const Object& o) {
  auto rt = o.get<RectTransform>();
  Canvas* c = canvasOf(o);
  if (!rt || !c) return {};
  return c->toScreen(rt->rectMin, rt->rectSize, engine.screenSize());
}

Object* uiHitTest(Engine& engine, Vec2 screenPx) {
  Object* best = nullptr;
  auto fc = engine.frameCache();
  for (auto* c : fc->canvases) {
    if (!fc->live(*c)) continue;
    float s = c->scaleFor(engine.screenSize());
    Vec2 pt{screenPx.x / s, (engine.screenSize().y - screenPx.y) / s};
    hitTest(c->object(), pt, best);
  }
  return best;
}

bool processUiPointer(Engine& engine) {
  Pointer& p = engine.pointer();
  auto& ui = engine.ui;
  Object* hit = p.present ? uiHitTest(engine, p.position) : nullptr;

  if (p.pressedThisFrame) {
    ui.pressed.reset();
    ui.dragged = false;
    ui.pressPosition = ui.lastPosition = p.position;
    auto* field = inSelfOrParents<InputField>(hit);
    if (auto old = ui.focused.lock(); old && (!field || old.get() != &field->object()))
      if (auto f = old->get<InputField>()) f->focused = false;
    ui.focused.reset();
    if (hit) ui.pressed = hit->weak_from_this();
    if (field && field->interactable) {
      field->focused = true;
      ui.focused = field->object().weak_from_this();
    }
  }

  auto pressed = ui.pressed.lock();
  if (pressed && p.held) {
    Vec2 delta = p.position - ui.lastPosition;
    if (glm::length(p.position - ui.pressPosition) > kDragThreshold) ui.dragged = true;
    if (auto sv = inSelfOrParents<ScrollView>(pressed.get()); sv && ui.dragged) {
      Canvas* c = canvasOf(sv->object());
      float s = c ? c->scaleFor(engine.screenSize()) : 1.0f;
      sv->scroll += delta.y / s;  // dragging up shows what lies below
      sv->scroll = std::max(0.0f, sv->scroll);
    }
  }
  ui.lastPosition = p.position;

  if (p.releasedThisFrame) {
    if (pressed && hit == pressed.get() && !ui.dragged) {
      if (auto b = hit->get<Button>(); b && b->interactable && b->isActiveAndEnabled()) b->onClick.invoke();
    }
    ui.pressed.reset();
  }
  return hit != nullptr || (pressed && p.held);
}

}  // namespace engine
