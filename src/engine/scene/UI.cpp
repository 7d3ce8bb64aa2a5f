#include "engine/scene/UI.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/scene/Pointer.h"

namespace engine {

namespace {

constexpr float kDragThreshold = 24.0f;  // screen pixels before a press becomes a scroll

size_t utf8Length(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void popLastUtf8(std::string& s) {
  while (!s.empty()) {
    unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

Canvas* canvasOf(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (auto c = p->get<Canvas>()) return c;
  return nullptr;
}

void layoutChildren(Object& parent, Vec2 parentMin, Vec2 parentSize, Vec2 parentPivotPos) {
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
    layoutChildren(*ch, rt->rectMin, rt->rectSize, pivotPos);
  }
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

// ---- layout ----

void RectTransform::inspect(Inspector& out) const {
  out.field("anchorMin", anchorMin);
  out.field("anchorMax", anchorMax);
  out.field("anchoredPosition", anchoredPosition);
  out.field("sizeDelta", sizeDelta);
}

void Canvas::inspect(Inspector& out) const { out.field("referenceResolution", referenceResolution); }
void Canvas::awake() {}
void Canvas::onDestroy() {}

float Canvas::scaleFor(Vec2 screen) const {
  return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

Vec2 Canvas::sizeFor(Vec2 screen) const { return screen / scaleFor(screen); }

void Canvas::layout(Vec2 screen) {
  Vec2 size = sizeFor(screen);
  Object& root = object();
  if (auto rt = root.get<RectTransform>()) {
    rt->rectMin = {0, 0};
    rt->rectSize = size;
  }
  if (Camera* cam = Camera::main()) {
    // The canvas lies in a plane in front of the camera, so that 3D objects
    // under UI elements land where their rectangles are on the screen.
    float worldH = 2.0f * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
    float s = worldH / size.y;
    Quat rot = cam->transform().rotation();
    root.transform.setPosition(cam->transform().position() + rot * Vec3(0, 0, planeDistance));
    root.transform.setRotation(rot);
    // Canvas x runs right and y up, as seen through the camera.
    root.transform.localScale = Vec3(s, s, s);
  }
  layoutChildren(root, {0, 0}, size, size * 0.5f);
}

Rect Canvas::toScreen(Vec2 min, Vec2 size, Vec2 screen) const {
  float s = scaleFor(screen);
  return {min.x * s, screen.y - (min.y + size.y) * s, size.x * s, size.y * s};
}

Canvas* Canvas::main() { return Engine::hasCurrent() ? Engine::current().mainCanvas() : nullptr; }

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

// ---- graphics ----

void Graphic::inspect(Inspector& out) const {
  out.field("color", color);
  out.field("raycastTarget", raycastTarget);
}

void Image::inspect(Inspector& out) const {
  Graphic::inspect(out);
  out.field("sprite", sprite);
}

void Text::inspect(Inspector& out) const {
  Graphic::inspect(out);
  out.field("text", text);
  out.field("fontSize", fontSize);
}

const std::vector<TextRun>& Text::runs() const {
  if (parsedSize_ != fontSize || parsedText_ != text) {
    runs_ = parseSizeMarkup(text, fontSize);
    parsedText_ = text;
    parsedSize_ = fontSize;
  }
  return runs_;
}

std::vector<TextRun> parseSizeMarkup(const std::string& text, float baseSize) {
  std::vector<TextRun> runs;
  std::vector<float> sizes{baseSize};
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) runs.push_back({cur, sizes.back()});
    cur.clear();
  };
  size_t i = 0;
  while (i < text.size()) {
    if (text.compare(i, 6, "<size=") == 0) {
      size_t close = text.find('>', i);
      if (close != std::string::npos) {
        std::string num = text.substr(i + 6, close - i - 6);
        char* end = nullptr;
        float v = std::strtof(num.c_str(), &end);
        if (end && end != num.c_str() && *end == '\0' && v > 0) {
          flush();
          sizes.push_back(v);
          i = close + 1;
          continue;
        }
      }
    } else if (text.compare(i, 7, "</size>") == 0 && sizes.size() > 1) {
      flush();
      sizes.pop_back();
      i += 7;
      continue;
    }
    cur += text[i++];
  }
  flush();
  return runs;
}

std::string plainText(const std::string& text) {
  std::string out;
  for (auto& r : parseSizeMarkup(text, 1.0f)) out += r.text;
  return out;
}

void Selectable::inspect(Inspector& out) const { out.field("interactable", interactable); }

void Button::inspect(Inspector& out) const {
  Selectable::inspect(out);
  out.field("onClick", onClick.names());
}

void InputField::inspect(Inspector& out) const {
  Selectable::inspect(out);
  out.field("text", text_);
  out.field("focused", focused);
}

void InputField::setText(const std::string& t) {
  std::string v = t;
  if (characterLimit > 0)
    while (utf8Length(v) > size_t(characterLimit)) popLastUtf8(v);
  bool changed = v != text_;
  text_ = v;
  if (auto tc = textComponent.get()) tc->text = text_;
  if (auto ph = placeholder.get()) ph->object().setActive(text_.empty());
  if (changed) onValueChanged.invoke(text_);
}

void InputField::update() {
  if (!focused || !interactable) return;
  const std::string& typed = engine().typedText();
  if (typed.empty()) return;
  std::string v = text_;
  for (char c : typed) {
    if (c == '\b') popLastUtf8(v);
    else v += c;
  }
  setText(v);
}

void ProgressBar::inspect(Inspector& out) const {
  out.field("value", value);
  out.field("maxValue", maxValue);
}

void ProgressBar::update() {
  float f = maxValue > 0 ? std::clamp(value / maxValue, 0.0f, 1.0f) : 0.0f;
  if (auto img = fill.get())
    if (auto rt = img->object().get<RectTransform>()) rt->anchorMax.x = f;
  if (auto c = caption.get(); c && captionFunction) c->text = captionFunction(value, maxValue);
}

void GridLayout::inspect(Inspector& out) const {
  out.field("cellSize", cellSize);
  out.field("columns", columns);
}

void ScrollView::inspect(Inspector& out) const { out.field("scroll", scroll); }

}  // namespace engine
