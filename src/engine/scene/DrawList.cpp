#include "engine/scene/DrawList.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/scene/Pointer.h"

namespace engine {

// What the draw list needs of the frame lists beyond the drawables
// themselves, worked out once per hierarchy change: which canvas draws each
// one (or the world), whose placement each mesh needs, and which scroll views
// lie above it. Each build then only reads fields and multiplies matrices.
struct DrawPlan {
  enum class Kind : uint8_t { Mesh, Image, Text };
  struct Item {
    Component* component;
    Kind kind;
    int32_t node;         // meshes: in nodes
    int32_t clip;         // in clipNodes: the nearest scroll views above it, or -1
    RectTransform* rect;  // images and texts
  };
  // An object whose placement a mesh needs; its parent comes before it.
  struct Node {
    Object* object;
    int32_t parent;
  };
  // An object with scroll views, which clip its children.
  struct ClipNode {
    RectTransform* rect;
    int32_t parent;
    uint32_t firstScroll, scrollCount;
  };
  // The items a canvas draws, [first, end) of items.
  struct Pass {
    Canvas* canvas;
    uint32_t first, end;
  };

  std::vector<Item> world;  // the meshes under no canvas
  std::vector<Item> items;
  std::vector<Pass> passes;  // in hierarchy order
  std::vector<Node> nodes;
  std::vector<ClipNode> clipNodes;
  std::vector<ScrollView*> scrolls;

  // One build's placements and clips, each worked out when first needed.
  uint64_t stamp = 0;
  std::vector<Mat4> worldMatrix;
  std::vector<uint64_t> worldStamp, clipStamp;
  std::vector<int32_t> clipOut;  // in the list's clips, or -1
};

namespace {

// Sorts the drawables as the tree would: a canvas (enabled or not) takes
// everything under it, and an inner canvas is only part of its outer one's UI.
class PlanMaker {
 public:
  PlanMaker(const FrameCache& fc, DrawPlan& plan) : plan_(plan) {
    for (Component* c : fc.canvases)
      canvasOn_.emplace(&c->object(), static_cast<Canvas*>(c));  // the first one on an object
    for (Component* c : fc.drawables) add(*c);
    plan_.worldMatrix.resize(plan_.nodes.size());
    plan_.worldStamp.assign(plan_.nodes.size(), 0);
    plan_.clipStamp.assign(plan_.clipNodes.size(), 0);
    plan_.clipOut.assign(plan_.clipNodes.size(), -1);
  }

 private:
  void add(Component& c) {
    Object& o = c.object();
    Canvas* canvas = outerCanvas(o);
    bool mesh = c.hasRole(Component::kMeshRole);
    if (!canvas) {
      // Outside the UI only meshes draw.
      if (mesh) plan_.world.push_back({&c, DrawPlan::Kind::Mesh, node(o), -1, nullptr});
      return;
    }
    if (plan_.passes.empty() || plan_.passes.back().canvas != canvas) {
      auto at = uint32_t(plan_.items.size());
      plan_.passes.push_back({canvas, at, at});
    }
    const Object& root = canvas->object();
    if (c.hasRole(Component::kScrollRole)) {
      // An object's components are listed together, so its views are too.
      auto it = clipOn_.find(&o);
      if (it == clipOn_.end()) {
        plan_.clipNodes.push_back({o.get<RectTransform>(), clipAbove(o, root), uint32_t(plan_.scrolls.size()), 0});
        it = clipOn_.emplace(&o, int32_t(plan_.clipNodes.size() - 1)).first;
      }
      plan_.scrolls.push_back(static_cast<ScrollView*>(&c));
      plan_.clipNodes[size_t(it->second)].scrollCount++;
      return;
    }
    DrawPlan::Item item{&c, DrawPlan::Kind::Mesh, -1, clipAbove(o, root), nullptr};
    if (mesh) {
      item.node = node(o);
    } else {
      item.kind = c.hasRole(Component::kTextRole) ? DrawPlan::Kind::Text : DrawPlan::Kind::Image;
      item.rect = o.get<RectTransform>();
      if (!item.rect) return;  // a graphic needs a rectangle to fill
    }
    plan_.items.push_back(item);
    plan_.passes.back().end = uint32_t(plan_.items.size());
  }

  // The outermost canvas at or above o.
  Canvas* outerCanvas(const Object& o) {
    if (auto it = outer_.find(&o); it != outer_.end()) return it->second;
    Canvas* above = o.parent() ? outerCanvas(*o.parent()) : nullptr;
    Canvas* c = above;
    if (!c)
      if (auto it = canvasOn_.find(&o); it != canvasOn_.end()) c = it->second;
    outer_[&o] = c;
    return c;
  }

  int32_t node(Object& o) {
    if (auto it = nodeOf_.find(&o); it != nodeOf_.end()) return it->second;
    int32_t parent = o.parent() ? node(*o.parent()) : -1;
    plan_.nodes.push_back({&o, parent});
    auto i = int32_t(plan_.nodes.size() - 1);
    nodeOf_[&o] = i;
    return i;
  }

  // The scroll views that clip o: on its nearest ancestor that has some,
  // within its canvas. (Those on o itself clip only its children, and an
  // object's components all come before its children's.)
  int32_t clipAbove(const Object& o, const Object& root) {
    return &o == &root || !o.parent() ? -1 : clipFrom(*o.parent(), root);
  }
  int32_t clipFrom(const Object& o, const Object& root) {
    if (auto it = clipOn_.find(&o); it != clipOn_.end()) return it->second;
    if (auto it = clipBelow_.find(&o); it != clipBelow_.end()) return it->second;
    int32_t c = clipAbove(o, root);
    clipBelow_[&o] = c;
    return c;
  }

  DrawPlan& plan_;
  std::unordered_map<const Object*, Canvas*> canvasOn_, outer_;
  std::unordered_map<const Object*, int32_t> nodeOf_, clipOn_, clipBelow_;
};

// Transform::localMatrix written out: the same numbers without a general
// matrix product, since every drawn mesh's chain is composed each frame.
Mat4 localOf(const Transform& t) {
  glm::mat3 r = glm::mat3_cast(t.localRotation());
  Mat4 m;
  m[0] = Vec4(r[0] * t.localScale().x, 0.0f);
  m[1] = Vec4(r[1] * t.localScale().y, 0.0f);
  m[2] = Vec4(r[2] * t.localScale().z, 0.0f);
  m[3] = Vec4(t.localPosition(), 1.0f);
  return m;
}

// a * b for placements, whose last rows are (0, 0, 0, 1).
Mat4 compose(const Mat4& a, const Mat4& b) {
  Mat4 m;
  for (int c = 0; c < 3; ++c) m[c] = a[0] * b[c].x + a[1] * b[c].y + a[2] * b[c].z;
  m[3] = a[0] * b[3].x + a[1] * b[3].y + a[2] * b[3].z + a[3];
  return m;
}

Rect intersect(const Rect& a, const Rect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// Wholly outside, by more than the pixel a clip's edge may be rounded out to.
bool outside(const Rect& r, const Rect& clip) {
  return r.x >= clip.x + clip.w + 1.0f || r.y >= clip.y + clip.h + 1.0f || r.x + r.w <= clip.x - 1.0f ||
         r.y + r.h <= clip.y - 1.0f;
}

class Builder {
 public:
  Builder(DrawPlan& plan, DrawList& out) : plan_(plan), out_(out) { ++plan_.stamp; }

  void world() {
    if (!out_.hasCamera) return;
    for (const DrawPlan::Item& item : plan_.world)
      if (item.component->enabled()) addMesh(item, 0, -1);
  }

  void canvases() {
    uint16_t layer = 0;
    for (const DrawPlan::Pass& pass : plan_.passes) {
      // A switched-off canvas hides its whole screen.
      if (!pass.canvas->enabled()) continue;
      ++layer;
      canvas_ = pass.canvas;
      scale_ = canvas_->scaleFor(out_.screen);
      for (uint32_t i = pass.first; i < pass.end; ++i) {
        const DrawPlan::Item& item = plan_.items[i];
        if (!item.component->enabled()) continue;
        int32_t clip = clipOf(item.clip);
        switch (item.kind) {
          case DrawPlan::Kind::Mesh:
            if (out_.hasCamera) addMesh(item, layer, clip);
            break;
          case DrawPlan::Kind::Image:
            addImage(item, layer, clip);
            break;
          case DrawPlan::Kind::Text:
            addText(item, layer, clip);
            break;
        }
      }
    }
  }

 private:
  const Mat4& worldOf(int32_t n) {
    if (plan_.worldStamp[size_t(n)] != plan_.stamp) {
      const DrawPlan::Node& node = plan_.nodes[size_t(n)];
      Mat4 local = localOf(node.object->transform);
      plan_.worldMatrix[size_t(n)] = node.parent >= 0 ? compose(worldOf(node.parent), local) : local;
      plan_.worldStamp[size_t(n)] = plan_.stamp;
    }
    return plan_.worldMatrix[size_t(n)];
  }

  // The clip of a node's children: its view's rectangle (if one of its views
  // is on) cut to the clip of the views above it.
  int32_t clipOf(int32_t n) {
    if (n < 0) return -1;
    if (plan_.clipStamp[size_t(n)] == plan_.stamp) return plan_.clipOut[size_t(n)];
    const DrawPlan::ClipNode& node = plan_.clipNodes[size_t(n)];
    int32_t result = clipOf(node.parent);
    bool on = false;
    for (uint32_t k = node.firstScroll; k < node.firstScroll + node.scrollCount; ++k)
      on = on || plan_.scrolls[k]->enabled();
    if (on && node.rect) {
      Rect r = canvas_->toScreen(node.rect->rectMin, node.rect->rectSize, out_.screen);
      if (result >= 0) r = intersect(out_.clips[size_t(result)], r);
      result = int32_t(out_.clips.size());
      out_.clips.push_back(r);
    }
    plan_.clipStamp[size_t(n)] = plan_.stamp;
    plan_.clipOut[size_t(n)] = result;
    return result;
  }

  void addRun(DrawRun::Kind kind, uint16_t layer, int32_t clip, size_t index) {
    if (!out_.runs.empty()) {
      DrawRun& last = out_.runs.back();
      if (last.kind == kind && last.layer == layer && last.clip == clip && last.first + last.count == index) {
        ++last.count;
        return;
      }
    }
    out_.runs.push_back({kind, layer, clip, uint32_t(index), 1});
  }

  void addMesh(const DrawPlan::Item& item, uint16_t layer, int32_t clip) {
    const auto& r = *static_cast<const MeshRenderer*>(item.component);
    if (!r.mesh || r.mesh->indices.empty()) return;
    addRun(DrawRun::Meshes, layer, clip, out_.meshes.size());
    MeshDraw& d = out_.meshes.emplace_back();
    d.mesh = r.mesh.get();
    d.model = worldOf(item.node);
    if (const Material* m = r.material.get()) {
      d.material = m;
      d.color = m->color;
      d.texture = m->texture.get();
      d.gloss = m->gloss;
      d.shading = m->shading;
    } else {
      // The missing look: plain grey, not glossy.
      d.color = {0.62f, 0.62f, 0.62f, 1.0f};
      d.gloss = 0.2f;
    }
    d.layer = layer;
    d.clip = clip;
    d.object = &r.object();
  }

  Rect screenRect(const RectTransform& rt) const { return canvas_->toScreen(rt.rectMin, rt.rectSize, out_.screen); }

  void addImage(const DrawPlan::Item& item, uint16_t layer, int32_t clip) {
    const auto& img = *static_cast<const Image*>(item.component);
    if (img.color.a <= 0.0f) return;
    QuadDraw q;
    q.rect = screenRect(*item.rect);
    if (img.sprite && img.sprite->texture) {
      const Sprite& sp = *img.sprite;
      q.texture = sp.texture.get();
      float tw = float(sp.texture->width), th = float(sp.texture->height);
      if (tw > 0 && th > 0) {
        Rect sr = sp.rect.w > 0 && sp.rect.h > 0 ? sp.rect : Rect{0, 0, tw, th};
        q.uv0 = {sr.x / tw, sr.y / th};
        q.uv1 = {(sr.x + sr.w) / tw, (sr.y + sr.h) / th};
        Rect& r = q.rect;
        if (img.preserveAspect && sr.h > 0 && r.h > 0) {
          float want = sr.w / sr.h;
          if (r.w / r.h > want) {
            float w = r.h * want;
            r.x += (r.w - w) * 0.5f;
            r.w = w;
          } else {
            float h = r.w / want;
            r.y += (r.h - h) * 0.5f;
            r.h = h;
          }
        }
      }
    }
    if (q.rect.w <= 0 || q.rect.h <= 0) return;
    if (clip >= 0 && outside(q.rect, out_.clips[size_t(clip)])) return;  // scrolled out of its view
    q.color = img.color;
    q.cornerRadius = img.cornerRadius * scale_;
    q.layer = layer;
    q.clip = clip;
    q.object = &img.object();
    addRun(DrawRun::Quads, layer, clip, out_.quads.size());
    out_.quads.push_back(q);
  }

  // A text's type may spill past its rectangle, so it is kept even when
  // that lies outside its clip; the clip cuts it.
  void addText(const DrawPlan::Item& item, uint16_t layer, int32_t clip) {
    const auto& text = *static_cast<const Text*>(item.component);
    if (text.color.a <= 0.0f || text.text.empty()) return;
    TextDraw t;
    t.source = uint32_t(out_.chars.size());
    t.sourceLength = uint32_t(text.text.size());
    out_.chars += text.text;
    t.firstRun = uint32_t(out_.textRuns.size());
    for (const TextRun& run : text.runs()) {
      out_.textRuns.push_back({uint32_t(out_.chars.size()), uint32_t(run.text.size()), run.size * scale_});
      out_.chars += run.text;
    }
    t.runCount = uint32_t(out_.textRuns.size()) - t.firstRun;
    t.fontSize = text.fontSize;
    t.scale = scale_;
    t.bold = text.bold;
    t.align = text.shownAlign();
    QuadDraw q;
    q.rect = screenRect(*item.rect);
    if (text.minFontSize > 0.0f && text.fontSize > 0.0f) t.minScale = std::min(1.0f, text.minFontSize / text.fontSize);
    t.boxHeight = int(std::floor(q.rect.h));
    q.color = text.color;
    q.text = int32_t(out_.texts.size());
    q.layer = layer;
    q.clip = clip;
    q.object = &text.object();
    out_.texts.push_back(t);
    addRun(DrawRun::Quads, layer, clip, out_.quads.size());
    out_.quads.push_back(q);
  }

  DrawPlan& plan_;
  DrawList& out_;
  Canvas* canvas_ = nullptr;
  float scale_ = 1.0f;
};

}  // namespace

void DrawList::clear() {
  hasCamera = false;
  viewProjection = Mat4(1.0f);
  cameraPosition = Vec3(0.0f);
  clearColor = Vec3(0.93f, 0.9f, 0.96f);
  meshes.clear();
  quads.clear();
  texts.clear();
  textRuns.clear();
  chars.clear();
  clips.clear();
  runs.clear();
}

void buildDrawList(Engine& engine, DrawList& out) {
  out.clear();
  out.screen = glm::max(engine.screenSize(), Vec2(1.0f));
  // What was shown, moved or resized since the frame's input is drawn in place.
  layoutUi(engine);
  auto fc = engine.frameCache();
  if (!fc->drawPlan) {
    fc->drawPlan = std::make_shared<DrawPlan>();
    PlanMaker{*fc, *fc->drawPlan};
  }
  if (auto* cam =
          static_cast<Camera*>(engine.mainCamera())) {  // the one Camera::main() gives, and the pointer's ray uses
    out.hasCamera = true;
    out.viewProjection = cam->viewProjection(out.screen);
    out.cameraPosition = cam->transform().position();
    out.clearColor = Vec3(cam->clearColor);
  }
  Builder build(*fc->drawPlan, out);
  build.world();
  build.canvases();
}

}  // namespace engine
