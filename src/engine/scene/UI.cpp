#include "engine/scene/UI.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Translate.h"
#include "engine/scene/Pointer.h"

namespace engine {

namespace {

constexpr float kDragThreshold = 24.0f;  // screen pixels before a press becomes a scroll

// Where a layout put a rectangle, as its children need it.
struct Placement {
  Vec2 min{0.0f}, size{0.0f}, pivotPos{0.0f};
};

Placement placementOf(const RectInputs& given) {
  RectInputs in = given;
  if (in.mirrored) {
    const float left = in.anchorMin.x;
    in.anchorMin.x = 1 - in.anchorMax.x;
    in.anchorMax.x = 1 - left;
    in.pivot.x = 1 - in.pivot.x;
    in.anchoredPosition.x = -in.anchoredPosition.x;
  }
  Vec2 aMin = in.parentMin + in.anchorMin * in.parentSize;
  Vec2 aMax = in.parentMin + in.anchorMax * in.parentSize;
  Vec2 size = (aMax - aMin) + in.sizeDelta;
  Vec2 pivotPos = aMin + (aMax - aMin) * in.pivot + in.anchoredPosition;
  return {pivotPos - size * in.pivot, size, pivotPos};
}

Placement canvasPlacement(const Canvas& c, Vec2 screen) {
  Vec2 size = c.sizeFor(screen);
  return {{0.0f, 0.0f}, size, size * 0.5f};
}

RectInputs inputsOf(const RectTransform& rt, const Placement& parent) {
  return {rt.anchorMin, rt.anchorMax, rt.pivot,        rt.anchoredPosition, rt.sizeDelta,
          parent.min,   parent.size,  parent.pivotPos, mirroredLayout()};
}

void setFields(RectTransform& rt, const RectInputs& in) {
  rt.anchorMin = in.anchorMin;
  rt.anchorMax = in.anchorMax;
  rt.pivot = in.pivot;
  rt.anchoredPosition = in.anchoredPosition;
  rt.sizeDelta = in.sizeDelta;
}

// A grid's columns and cell size in a rectangle `width` wide.
struct GridShape {
  int columns;
  Vec2 cell;
};
GridShape gridShape(const GridLayout& g, float width) {
  GridShape s{std::max(1, g.columns), g.cellSize};
  if (g.minCellWidth <= 0.0f || g.cellSize.x <= 0.0f) return s;
  float room = width - 2 * g.padding;
  int fit = int((room + g.spacing.x) / (std::min(g.minCellWidth, g.cellSize.x) + g.spacing.x));
  if (fit <= s.columns) return s;
  s.columns = fit;
  float w = std::min(g.cellSize.x, (room - (fit - 1) * g.spacing.x) / float(fit));
  s.cell = {w, g.cellSize.y * w / g.cellSize.x};
  return s;
}

// The place a grid gives its index-th shown child, top left first; `in`
// holds the grid's own size as its parent's.
void gridCell(const GridLayout& g, int index, RectInputs& in) {
  GridShape s = gridShape(g, in.parentSize.x);
  int col = index % s.columns, row = index / s.columns;
  in.anchorMin = in.anchorMax = {0.0f, 1.0f};
  in.pivot = {0.5f, 0.5f};
  in.sizeDelta = s.cell;
  in.anchoredPosition = {g.padding + col * (s.cell.x + g.spacing.x) + s.cell.x * 0.5f,
                         -(g.padding + row * (s.cell.y + g.spacing.y) + s.cell.y * 0.5f)};
}

// A grid's own height, made to hold its shown children; false when it keeps its own.
bool fitToGrid(const GridLayout& g, int children, RectInputs& in) {
  if (!g.fitHeight || in.anchorMin.y != in.anchorMax.y) return false;
  GridShape s = gridShape(g, (in.anchorMax.x - in.anchorMin.x) * in.parentSize.x + in.sizeDelta.x);
  int rows = (children + s.columns - 1) / s.columns;
  in.sizeDelta.y = 2 * g.padding + rows * s.cell.y + std::max(0, rows - 1) * g.spacing.y;
  return true;
}

// A view's scroll kept within its content, which it moves.
void scrollContent(ScrollView& sv, float viewHeight, float contentHeight, Vec2& contentPosition) {
  float maxScroll = std::max(0.0f, contentHeight - viewHeight);
  sv.scroll = std::clamp(sv.scroll, 0.0f, maxScroll);
  contentPosition.y = sv.scroll;
}

float heightIn(const RectInputs& in) { return (in.anchorMax.y - in.anchorMin.y) * in.parentSize.y + in.sizeDelta.y; }

bool isUnder(const Object* o, const Object& above) {
  for (; o; o = o->parent())
    if (o == &above) return true;
  return false;
}

int shownRectChildren(const Object& o) {
  int n = 0;
  for (auto& ch : o.children())
    if (ch->activeSelf() && ch->get<RectTransform>()) ++n;
  return n;
}

int gridPlaceOf(const Object& o) {
  int n = 0;
  for (auto& ch : o.parent()->children()) {
    if (ch.get() == &o) break;
    if (ch->activeSelf() && ch->get<RectTransform>()) ++n;
  }
  return n;
}

Canvas* canvasOf(const Object& o) {
  for (const Object* p = &o; p; p = p->parent())
    if (auto c = p->get<Canvas>()) return c;
  return nullptr;
}

template <class T>
T* inSelfOrParents(Object* o) {
  for (; o; o = o->parent())
    if (auto c = o->get<T>()) return c;
  return nullptr;
}

// The full layout from scratch below `parent`; `views` are the scroll views
// above whose content may lie here, with their heights.
void layoutFromScratch(Object& parent, const Placement& p, std::vector<std::pair<ScrollView*, float>>& views) {
  GridLayout* grid = parent.get<GridLayout>();
  int cell = 0;
  for (auto& ch : parent.children()) {
    auto* rt = ch->get<RectTransform>();
    if (!rt) continue;  // a 3D object under a UI element keeps its own placement
    RectInputs in = inputsOf(*rt, p);
    if (grid && ch->activeSelf())
      gridCell(*grid, cell++, in);
    else if (auto own = ch->get<GridLayout>())
      fitToGrid(*own, shownRectChildren(*ch), in);
    for (auto& [sv, h] : views)
      if (sv->content.get() == rt) scrollContent(*sv, h, heightIn(in), in.anchoredPosition);
    setFields(*rt, in);
    Placement mine = placementOf(in);
    rt->rectMin = mine.min;
    rt->rectSize = mine.size;
    ch->transform.setLocalPosition(
        {mine.pivotPos.x - p.pivotPos.x, mine.pivotPos.y - p.pivotPos.y, ch->transform.localPosition().z});
    bool pushed = false;
    if (auto sv = ch->get<ScrollView>(); sv && sv->content) {
      RectTransform* content = sv->content.get();
      if (isUnder(&content->object(), *ch)) {
        views.emplace_back(sv, mine.size.y);
        pushed = true;
      } else {
        scrollContent(*sv, mine.size.y, content->rectSize.y, content->anchoredPosition);
      }
    }
    layoutFromScratch(*ch, mine, views);
    if (pushed) views.pop_back();
  }
}

}  // namespace

// What the UI passes need of the frame lists, worked out once per hierarchy
// change: the rectangles the layout places, each after its parent, and for
// each canvas the elements that may catch the pointer, with the scroll views
// that clip them. The 3D objects under the canvas are in neither.
struct UiPlan {
  struct Node {
    Object* object;
    RectTransform* rect;  // null only on a canvas's object
    Canvas* canvas;       // on a canvas's object: placed from the screen while enabled
    int32_t parent;       // in nodes, or -1
    GridLayout* grid;     // the parent's grid, which places this rectangle
    int32_t cell;         // its place in that grid
    GridLayout* ownGrid;  // sizes this rectangle to its children
    int32_t rectChildren;
    ScrollView* view;    // on this object
    int32_t content;     // that view's content when it lies under the view, or -1
    int32_t scrolledBy;  // the node whose view moves this one, or -1
  };
  std::vector<Node> nodes;
  // One pass's placements; `placed` is 0 where nothing laid the node out.
  std::vector<Placement> out;
  std::vector<uint8_t> placed;

  struct Catcher {
    Object* object;
    RectTransform* rect;
    int32_t clip;                         // in clips: the nearest scroll view above it, or -1
    bool always;                          // a button, a field or a scroll view
    uint32_t firstGraphic, graphicCount;  // otherwise its graphics catch it with raycastTarget
  };
  struct Clip {
    RectTransform* rect;
    int32_t parent;
  };
  // A canvas's catchers in scene order, [first, end) of catchers.
  struct Layer {
    Canvas* canvas;
    uint32_t first, end;
  };
  std::vector<Catcher> catchers;
  std::vector<Graphic*> graphics;
  std::vector<Clip> clips;
  std::vector<Layer> layers;  // in the order of the frame's canvases
};

// Reads and writes what a rectangle keeps of its last layout.
class UiLayout {
 public:
  static void placeRoot(RectTransform& rt, Vec2 size, uint64_t version) {
    rt.rectMin = {0.0f, 0.0f};
    rt.rectSize = size;
    rt.placedAtVersion_ = version;
  }
  // Places a rectangle again only if what places it changed; the object's
  // position is the layout's, and is put back if something else moved it.
  static Placement place(RectTransform& rt, Object& o, const RectInputs& in, uint64_t version) {
    if (!rt.placed_ || !(rt.placedFrom_ == in)) {
      Placement p = placementOf(in);
      rt.rectMin = p.min;
      rt.rectSize = p.size;
      rt.pivotPos_ = p.pivotPos;
      rt.local_ = p.pivotPos - in.parentPivot;
      rt.placedFrom_ = in;
      rt.placed_ = true;
    }
    const Vec3& local = o.transform.localPosition();
    if (local.x != rt.local_.x || local.y != rt.local_.y)
      o.transform.setLocalPosition({rt.local_.x, rt.local_.y, local.z});
    rt.placedAtVersion_ = version;
    return {rt.rectMin, rt.rectSize, rt.pivotPos_};
  }
  // Placed by a pass since the hierarchy last changed.
  static bool current(const RectTransform& rt) { return rt.placedAtVersion_ == hierarchyVersion(); }
};

namespace {

class UiPlanMaker {
 public:
  UiPlanMaker(const FrameCache& fc, UiPlan& plan) : plan_(plan) {
    for (size_t i = 0; i < fc.canvases.size(); ++i) canvasesOn_[&fc.canvases[i]->object()].push_back(i);
    layerCatchers_.resize(fc.canvases.size());
    clipMemo_.resize(fc.canvases.size());
    // An object's components are listed together, so each object comes once, parents first.
    const Object* last = nullptr;
    for (auto& c : fc.all) {
      if (!(c->roles() & Component::kUiRoles) || &c->object() == last) continue;
      last = &c->object();
      addNode(c->object());
      addCatcher(c->object());
    }
    findContents();
    for (size_t i = 0; i < fc.canvases.size(); ++i) {
      auto first = uint32_t(plan_.catchers.size());
      plan_.catchers.insert(plan_.catchers.end(), layerCatchers_[i].begin(), layerCatchers_[i].end());
      plan_.layers.push_back({static_cast<Canvas*>(fc.canvases[i]), first, uint32_t(plan_.catchers.size())});
    }
    plan_.out.resize(plan_.nodes.size());
    plan_.placed.assign(plan_.nodes.size(), 0);
  }

 private:
  void addNode(Object& o) {
    auto* rt = o.get<RectTransform>();
    auto* canvas = o.get<Canvas>();
    int32_t parent = -1;
    if (o.parent())
      if (auto it = nodeOf_.find(o.parent()); it != nodeOf_.end()) parent = it->second;
    // Only a canvas, and rectangles whose parents are laid out, are laid out.
    if (!canvas && (!rt || parent < 0)) return;
    UiPlan::Node n{&o, rt, canvas, parent, nullptr, 0, nullptr, 0, nullptr, -1, -1};
    if (rt && parent >= 0) {
      UiPlan::Node& p = plan_.nodes[size_t(parent)];
      n.grid = p.object->get<GridLayout>();
      n.cell = p.rectChildren++;
    }
    if (rt) {
      n.ownGrid = o.get<GridLayout>();
      n.view = o.get<ScrollView>();
    }
    nodeOf_.emplace(&o, int32_t(plan_.nodes.size()));
    plan_.nodes.push_back(n);
  }

  // A view's content under it is scrolled as it is placed, after the view.
  void findContents() {
    for (size_t i = 0; i < plan_.nodes.size(); ++i) {
      UiPlan::Node& n = plan_.nodes[i];
      RectTransform* content = n.view ? n.view->content.get() : nullptr;
      if (!content || &content->object() == n.object || !isUnder(&content->object(), *n.object)) continue;
      auto it = nodeOf_.find(&content->object());
      if (it == nodeOf_.end() || plan_.nodes[size_t(it->second)].rect != content) continue;
      n.content = it->second;
      plan_.nodes[size_t(it->second)].scrolledBy = int32_t(i);
    }
  }

  void addCatcher(Object& o) {
    auto* rt = o.get<RectTransform>();
    if (!rt) return;
    bool always = o.get<Selectable>() || o.get<ScrollView>();
    auto firstGraphic = uint32_t(plan_.graphics.size());
    if (!always)
      for (auto& c : o.components())
        if (c->hasRole(Component::kGraphicRole)) plan_.graphics.push_back(static_cast<Graphic*>(c.get()));
    auto graphicCount = uint32_t(plan_.graphics.size()) - firstGraphic;
    if (!always && graphicCount == 0) return;
    // Every canvas at or above it tests it, each within the scroll views below that canvas.
    for (const Object* a = &o; a; a = a->parent()) {
      auto it = canvasesOn_.find(a);
      if (it == canvasesOn_.end()) continue;
      for (size_t layer : it->second) {
        int32_t clip = &o == a ? -1 : clipAt(layer, o.parent(), *a);
        layerCatchers_[layer].push_back({&o, rt, clip, always, firstGraphic, graphicCount});
      }
    }
  }

  // The nearest scroll view at or above o, up to the canvas's object.
  int32_t clipAt(size_t layer, const Object* o, const Object& root) {
    auto& memo = clipMemo_[layer];
    if (auto it = memo.find(o); it != memo.end()) return it->second;
    int32_t up = o == &root || !o->parent() ? -1 : clipAt(layer, o->parent(), root);
    int32_t clip = up;
    if (o->get<ScrollView>())
      if (auto rt = o->get<RectTransform>()) {
        clip = int32_t(plan_.clips.size());
        plan_.clips.push_back({rt, up});
      }
    memo.emplace(o, clip);
    return clip;
  }

  UiPlan& plan_;
  std::unordered_map<const Object*, int32_t> nodeOf_;
  std::unordered_map<const Object*, std::vector<size_t>> canvasesOn_;
  std::vector<std::vector<UiPlan::Catcher>> layerCatchers_;
  std::vector<std::unordered_map<const Object*, int32_t>> clipMemo_;
};

UiPlan& planOf(FrameCache& fc) {
  if (!fc.uiPlan) {
    fc.uiPlan = std::make_shared<UiPlan>();
    UiPlanMaker{fc, *fc.uiPlan};
  }
  return *fc.uiPlan;
}

bool contains(const RectTransform& rt, Vec2 p) {
  Vec2 mn = rt.rectMin, mx = rt.rectMin + rt.rectSize;
  return p.x >= mn.x && p.x <= mx.x && p.y >= mn.y && p.y <= mx.y;
}

// Where o's rectangle would be placed now, worked out along its parents
// without placing anything; false when nothing lays it out.
bool placementNow(const Object& o, Vec2 screen, Placement& out) {
  std::vector<const Object*> chain;
  const Object* top = &o;
  for (; top && !top->get<Canvas>(); top = top->parent()) chain.push_back(top);
  if (!top) return false;
  Placement p = canvasPlacement(*top->get<Canvas>(), screen);
  std::vector<std::pair<ScrollView*, float>> views;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Object& x = **it;
    const RectTransform* rt = x.get<RectTransform>();
    if (!rt) return false;
    RectInputs in = inputsOf(*rt, p);
    if (auto grid = x.parent()->get<GridLayout>(); grid && x.activeSelf())
      gridCell(*grid, gridPlaceOf(x), in);
    else if (auto own = x.get<GridLayout>())
      fitToGrid(*own, shownRectChildren(x), in);
    for (auto& [sv, h] : views)
      if (sv->content.get() == rt) {
        float scroll = sv->scroll;  // only read: nothing is placed here
        float maxScroll = std::max(0.0f, heightIn(in) - h);
        in.anchoredPosition.y = std::clamp(scroll, 0.0f, maxScroll);
      }
    p = placementOf(in);
    if (auto sv = x.get<ScrollView>()) views.emplace_back(sv, p.size.y);
  }
  out = p;
  return true;
}

}  // namespace

void layoutUi(Engine& engine) {
  auto fc = engine.frameCache();
  UiPlan& plan = planOf(*fc);
  const Vec2 screen = engine.screenSize();
  const uint64_t version = fc->version;
  for (size_t i = 0; i < plan.nodes.size(); ++i) {
    const UiPlan::Node& n = plan.nodes[i];
    plan.placed[i] = 0;
    if (n.canvas && fc->live(*n.canvas)) {
      // The canvas's own rectangle is the screen's.
      plan.out[i] = canvasPlacement(*n.canvas, screen);
      n.canvas->placeBeforeCamera(plan.out[i].size);
      if (n.rect) UiLayout::placeRoot(*n.rect, plan.out[i].size, version);
      plan.placed[i] = 1;
      continue;
    }
    if (!n.rect || n.parent < 0 || !plan.placed[size_t(n.parent)]) continue;
    RectInputs in = inputsOf(*n.rect, plan.out[size_t(n.parent)]);
    bool set = false;
    if (n.grid) {
      gridCell(*n.grid, n.cell, in);
      set = true;
    } else if (n.ownGrid) {
      set = fitToGrid(*n.ownGrid, n.rectChildren, in);
    }
    if (n.scrolledBy >= 0 && plan.placed[size_t(n.scrolledBy)]) {
      ScrollView& sv = *plan.nodes[size_t(n.scrolledBy)].view;
      if (sv.content.get() == n.rect) {
        scrollContent(sv, plan.out[size_t(n.scrolledBy)].size.y, heightIn(in), in.anchoredPosition);
        set = true;
      }
    }
    if (set) setFields(*n.rect, in);
    plan.out[i] = UiLayout::place(*n.rect, *n.object, in, version);
    plan.placed[i] = 1;
    if (n.view) {
      // A content that does not lie under its view moves as the view is placed.
      RectTransform* content = n.view->content.get();
      if (content && (n.content < 0 || plan.nodes[size_t(n.content)].rect != content))
        scrollContent(*n.view, plan.out[i].size.y, content->rectSize.y, content->anchoredPosition);
    }
  }
}

void layoutUiChildren(Object& parent, Vec2 parentMin, Vec2 parentSize, Vec2 parentPivotPos) {
  std::vector<std::pair<ScrollView*, float>> views;
  layoutFromScratch(parent, {parentMin, parentSize, parentPivotPos}, views);
}

Rect uiScreenRect(Engine& engine, const Object& o) {
  auto rt = o.get<RectTransform>();
  Canvas* c = canvasOf(o);
  if (!rt || !c) return {};
  Placement p{rt->rectMin, rt->rectSize, {}};
  if (!UiLayout::current(*rt)) placementNow(o, engine.screenSize(), p);
  return c->toScreen(p.min, p.size, engine.screenSize());
}

Object* uiHitTest(Engine& engine, Vec2 screenPx) {
  auto fc = engine.frameCache();
  const UiPlan& plan = planOf(*fc);
  const Vec2 screen = engine.screenSize();
  auto catches = [&](const UiPlan::Catcher& k) {
    if (k.always) return true;
    for (uint32_t g = k.firstGraphic; g < k.firstGraphic + k.graphicCount; ++g)
      if (plan.graphics[g]->raycastTarget && fc->live(*plan.graphics[g])) return true;
    return false;
  };
  Object* best = nullptr;
  for (const auto& layer : plan.layers) {
    if (!fc->live(*layer.canvas)) continue;
    float s = layer.canvas->scaleFor(screen);
    Vec2 pt{screenPx.x / s, (screen.y - screenPx.y) / s};
    // The last in scene order is drawn on top.
    for (uint32_t i = layer.end; i-- > layer.first;) {
      const UiPlan::Catcher& k = plan.catchers[i];
      if (!contains(*k.rect, pt) || !catches(k)) continue;
      // A scroll view clips what lies outside it.
      bool clipped = false;
      for (int32_t c = k.clip; c >= 0 && !clipped; c = plan.clips[size_t(c)].parent)
        clipped = !contains(*plan.clips[size_t(c)].rect, pt);
      if (clipped) continue;
      best = k.object;
      break;
    }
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
      if (auto f = old->get<InputField>()) {
        // Letters typed before this press belong to the field it leaves.
        if (f->interactable) f->takeTyped();
        engine.clearTypedText();
        f->focused = false;
      }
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
      sv->scroll -= delta.y / s;  // a finger moving up (y falls) shows what lies below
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
