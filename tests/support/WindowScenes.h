/*
 * Builds two scenes entirely in code and gives the caller raw pointers into them, so a driver can
 * aim at, press and inspect chosen objects without searching the tree. Each builder adds its own
 * camera and canvas roots to the scene it is given, then its content, and fills an `out` struct on
 * the way. Those structs own nothing, and their object lists are appended to, so pass a fresh one
 * per build. After the play scene is built, press() switches a bubble's look by finding its parts
 * by name, which ties it to the names the builder uses.
 */
#pragma once
// Scenes for the window's smoke test and benchmark: a small world toy with a
// label, a panel holding a 3D bubble, a scroll view and a renderer without a
// material; and a play screen holding an N-bubble toy under the UI.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/scene/Meshes.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"

namespace windowtest {

using namespace engine;

// Counts the presses its collider receives.
class PressRecorder : public Component {
 public:
  POPIT_COMPONENT(PressRecorder)
  void onPointerDown() override { ++downs; }
  // Nothing in this class resets the count, so compare it before and after a press.
  int downs = 0;
};

// Makes a new material on each call. Objects share one only when the caller hands the same pointer
// on, as buildPlayScene does for a row.
inline std::shared_ptr<Material> silicone(Vec4 color, float gloss = 0.55f, const char* name = "Silicone") {
  auto m = std::make_shared<Material>();
  m->name = name;
  m->color = color;
  m->gloss = gloss;
  return m;
}

// Hue is in degrees and must not be negative; from 360 up it wraps. Saturation and value run from
// 0 to 1. Example: hsv(120, 1, 1) gives h = 2, c = 1, x = 0 and m = 0, so the third case yields
// (0, 1, 0), pure green.
inline Vec4 hsv(float h, float s, float v) {
  h = std::fmod(h, 360.0f) / 60.0f;
  float c = v * s, x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1)), m = v - c;
  Vec3 rgb = h < 1   ? Vec3(c, x, 0)
             : h < 2 ? Vec3(x, c, 0)
             : h < 3 ? Vec3(0, c, x)
             : h < 4 ? Vec3(0, x, c)
             : h < 5 ? Vec3(x, 0, c)
                     : Vec3(c, 0, x);
  return Vec4(rgb + m, 1.0f);
}

// Leaves the pivot at its default; a caller needing another sets it on the returned reference, as
// the scroll content does.
inline RectTransform& rect(Object& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  auto& rt = o.add<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

inline Object& addCanvas(Scene& s) {
  auto& canvas = s.addRoot("Canvas");
  canvas.add<RectTransform>();
  canvas.add<Canvas>();
  return canvas;
}

// Sits on the negative z side, which is why the toys, built with their front towards +z, are given
// a yaw of 180.
inline Object& addCamera(Scene& s) {
  auto& cam = s.addRoot("Main Camera");
  cam.transform.setLocalPosition({0, 0, -10});
  cam.add<Camera>();
  return cam;
}

// ---- the smoke test's scene ----

struct SmokeScene {
  std::vector<Object*> domes;  // the world toy's bubbles, with colliders
  std::vector<Vec4> colors;
  Object* label = nullptr;
  Object* panel = nullptr;
  Object* panelDome = nullptr;  // a 3D bubble under the panel, with a collider
  Object* scroll = nullptr;     // a scroll view whose content runs past its bottom
  Object* missing = nullptr;    // a box whose renderer has no material
};

inline void buildSmokeScene(Scene& s, SmokeScene& out) {
  addCamera(s);

  // A toy in the world, turned to show its front like a toy in play.
  auto& models = s.addRoot("Models");
  auto& toy = models.addChild("Toy");
  toy.transform.setLocalPosition({0, 1.2f, 0});
  toy.transform.setLocalEulerAngles({0, 180, 0});
  auto& body = toy.addChild("Body");
  auto& br = body.add<MeshRenderer>();
  // The tray is 0.3 thick, so the domes' z of 0.15 puts them on its front face.
  br.mesh = makeTray({4.6f, 4.0f, 0.3f, 0.9f});
  br.material = silicone({0.96f, 0.93f, 0.88f, 1}, 0.4f, "Body");
  // Runs parallel to `domes`: dome i is painted with colour i.
  out.colors = {{0.92f, 0.16f, 0.2f, 1}, {0.15f, 0.78f, 0.3f, 1}, {0.18f, 0.38f, 0.95f, 1}, {0.98f, 0.82f, 0.1f, 1}};
  auto dome = makeDome(0.75f, 0.5f, 24, 8);
  for (int i = 0; i < 4; ++i) {
    auto& d = toy.addChild("Dome" + std::to_string(i));
    // Positions are in the toy's own space, and its yaw of 180 negates x and z. Dome 0 at (-1,
    // 0.95, 0.15) ends up at (1, 2.15, -0.15) in the world, so the even domes lie on the +x side.
    d.transform.setLocalPosition({(i % 2 ? 1.0f : -1.0f) * 1.0f, (i / 2 ? -1.0f : 1.0f) * 0.95f, 0.15f});
    auto& r = d.add<MeshRenderer>();
    r.mesh = dome;
    r.material = silicone(out.colors[size_t(i)]);
    auto& col = d.add<BoxCollider>();
    // The box is as wide as the dome (twice 0.75) and reaches from z 0 to 0.5. Centres are 2.0 and
    // 1.9 apart, so neighbouring boxes leave a gap between them.
    col.setSize({1.5f, 1.5f, 0.5f});
    col.setCenter({0, 0, 0.25f});
    d.add<PressRecorder>();
    out.domes.push_back(&d);
  }

  auto& missing = s.addRoot("Missing");
  missing.transform.setLocalPosition({2.2f, -1.9f, 0});
  missing.transform.setLocalScale(Vec3(0.8f));
  // The mesh is set so that the material is the only thing this renderer lacks.
  missing.add<MeshRenderer>().mesh = makeBox();
  missing.add<BoxCollider>();
  out.missing = &missing;

  auto& canvas = addCanvas(s);
  auto& label = canvas.addChild("Label");
  rect(label, {0.5f, 1}, {0.5f, 1}, {0, -130}, {900, 150});
  auto& text = label.add<Text>();
  text.text = "Smoke <size=60>test</size>";
  text.fontSize = 96;
  text.color = {0.1f, 0.08f, 0.15f, 1};
  out.label = &label;

  auto& panel = canvas.addChild("Panel");
  rect(panel, {0.5f, 0}, {0.5f, 0}, {0, 270}, {900, 440});
  auto& img = panel.add<Image>();
  img.color = {1, 1, 1, 0.9f};
  img.cornerRadius = 60;
  auto& pd = panel.addChild("PanelDome");
  // The shared dome mesh is in world-toy units, so it is scaled up: radius 0.75 becomes 165
  // pixels, which fits the 440 pixel panel. Its collider is 1.2 * 220 = 264 pixels wide, a little
  // inside the dome's edge.
  pd.transform.setLocalScale(Vec3(220.0f));  // canvas pixels
  pd.transform.setLocalEulerAngles({0, 180, 0});
  auto& pr = pd.add<MeshRenderer>();
  pr.mesh = dome;
  pr.material = silicone({0.85f, 0.2f, 0.85f, 1});
  auto& pc = pd.add<BoxCollider>();
  pc.setSize({1.2f, 1.2f, 0.5f});
  pc.setCenter({0, 0, 0.25f});
  pd.add<PressRecorder>();
  out.panel = &panel;
  out.panelDome = &pd;

  auto& scroll = canvas.addChild("Scroll");
  rect(scroll, {0.5f, 0.5f}, {0.5f, 0.5f}, {-330, -330}, {250, 250});
  auto& sv = scroll.add<ScrollView>();
  auto& content = scroll.addChild("Content");
  // Pinned to the view's top edge with the pivot at its own top, so its 900 pixels hang down and
  // 650 of them pass the bottom of the 250 pixel view.
  auto& crt = rect(content, {0, 1}, {1, 1}, {0, 0}, {0, 900});
  crt.pivot = {0.5f, 1};
  content.add<Image>().color = {0.1f, 0.85f, 0.9f, 1};
  sv.content = refOf(&crt);
  out.scroll = &scroll;
}

// ---- a play screen with a toy of columns x rows bubbles ----

struct PlayScene {
  Object* toy = nullptr;
  std::vector<Object*> bubbles;
  Text* counter = nullptr;
};

// The first row is exactly `top` and the last exactly `bottom`. Channels must lie in 0 to 1, as
// they are scaled to bytes and cut off, not rounded: 0.99 becomes 252. Colour changes only by row,
// so a narrow texture is enough.
inline std::shared_ptr<Texture> gradientTexture(Vec3 top, Vec3 bottom) {
  auto t = std::make_shared<Texture>();
  t->name = "Backdrop";
  t->width = 8;
  t->height = 256;
  t->rgba.resize(size_t(t->width) * t->height * 4);
  for (int y = 0; y < t->height; ++y) {
    Vec3 c = glm::mix(top, bottom, float(y) / (t->height - 1));
    for (int x = 0; x < t->width; ++x) {
      uint8_t* p = &t->rgba[(size_t(y) * t->width + x) * 4];
      p[0] = uint8_t(c.r * 255);
      p[1] = uint8_t(c.g * 255);
      p[2] = uint8_t(c.b * 255);
      p[3] = 255;
    }
  }
  return t;
}

inline Object& addButton(Object& parent, const char* name, const char* caption, Vec2 anchor, Vec2 pos, Vec4 color) {
  auto& b = parent.addChild(name);
  rect(b, anchor, anchor, pos, {300, 130});
  auto& img = b.add<Image>();
  img.color = color;
  // Half the height of 130, which makes the ends full half circles.
  img.cornerRadius = 65;
  b.add<Button>();
  auto& l = b.addChild("Label");
  l.add<RectTransform>().fill();
  auto& t = l.add<Text>();
  t.text = caption;
  t.fontSize = 56;
  t.bold = true;
  t.color = {1, 1, 1, 1};
  return b;
}

// `columns`, `rows` and `segments` set the load: the first two the number of bubbles, the last how
// finely each round part is cut. The defaults give 120 bubbles with six renderers each.
inline void buildPlayScene(Scene& s, PlayScene& out, int columns = 10, int rows = 12, int segments = 24) {
  addCamera(s);
  auto& canvas = addCanvas(s);
  auto& screen = canvas.addChild("PlayScreen");
  screen.add<RectTransform>().fill();
  auto& bg = screen.addChild("Background");
  bg.add<RectTransform>().fill();
  bg.add<Image>().sprite = spriteFromTexture(gradientTexture({0.99f, 0.91f, 0.86f}, {0.80f, 0.80f, 0.95f}));

  auto& bar = screen.addChild("TopBar");
  rect(bar, {0.5f, 1}, {0.5f, 1}, {0, -130}, {980, 150});
  auto& barImg = bar.add<Image>();
  barImg.color = {1, 1, 1, 0.7f};
  barImg.cornerRadius = 75;
  auto& count = bar.addChild("Count");
  count.add<RectTransform>().fill();
  auto& ct = count.add<Text>();
  ct.text = "Pops <size=72>0</size>";
  ct.fontSize = 56;
  ct.color = {0.32f, 0.25f, 0.42f, 1};
  out.counter = &ct;

  // The toy lies under the screen in canvas pixels, turned to show its front.
  auto& models = screen.addChild("Models");
  models.transform.setLocalPosition({0, -40, 0});
  auto& toy = models.addChild("Toy");
  toy.transform.setLocalEulerAngles({0, 180, 0});
  out.toy = &toy;
  const float pitch = 92, radius = 37, margin = 52, thickness = 34;
  // The outermost bubble edges plus a margin on both sides. For 10 columns: 920 + 104 - 18 = 1006,
  // the same as 9 * 92 between the end centres, 74 for two radii and 104 of margin.
  float w = columns * pitch + 2 * margin - (pitch - 2 * radius), h = rows * pitch + 2 * margin - (pitch - 2 * radius);
  // Places both holes and bubbles, so they cannot drift apart. Row 0 is at the top; with 10 x 12,
  // slot (0, 0) is (-414, 506) in the toy's space, before its yaw mirrors x.
  auto slotAt = [&](int r, int c) { return Vec2((c - 0.5f * (columns - 1)) * pitch, (0.5f * (rows - 1) - r) * pitch); };
  // As the game's toys: a hole under every bubble for its hollow to sink into.
  TrayShape tray{w, h, thickness, 110, 12, 10};
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) tray.holes.push_back(slotAt(r, c));
  // The hole's edge at 40 must stay beneath the ring, which spans 34 to 45. Rings are 90 across on
  // a pitch of 92, so a wider ring would soon touch its neighbour.
  tray.holeRadius = radius + 3;
  tray.holeSegments = 8;
  auto& body = toy.addChild("Body");
  auto& br = body.add<MeshRenderer>();
  br.mesh = makeTray(tray);
  br.material = silicone({0.78f, 0.62f, 0.95f, 1}, 0.45f, "Body");

  // Hollows open inside the ring, their collars just under its inner edge.
  const float collar = radius - 1.5f, mouth = (radius - 3) / collar;
  // Six meshes are made once and shared by every bubble. The collar of 35.5 tucks 1.5 under the
  // ring, and `mouth` is a fraction of it that brings the opening back to 34, the ring's inner
  // radius.
  auto front = makeDome(radius, 30, segments, 6), frontPressed = makePressedDome(collar, 18, mouth, segments, 6);
  auto back = makeDome(radius, 30, segments, 6, Facing::Back);
  auto backPressed = makePressedDome(collar, 18, mouth, segments, 6, Facing::Back);
  auto ring = makeRing(radius - 3, radius + 8, 4.5f, segments, 4);
  auto ringBack = makeRing(radius - 3, radius + 8, 4.5f, segments, 4, Facing::Back);
  for (int r = 0; r < rows; ++r) {
    // One material per row, so changing it recolours the whole row. Hues run from 350 to 650,
    // which wraps to 290, stopping short of a full turn so that the last row differs from the
    // first. The max keeps a single row from dividing by zero.
    auto mat = silicone(hsv(350.0f + r * 300.0f / std::max(1, rows - 1), 0.62f, 0.97f));
    for (int c = 0; c < columns; ++c) {
      auto& slot = toy.addChild("Bubble" + std::to_string(r * columns + c));
      slot.transform.setLocalPosition(Vec3(slotAt(r, c), 0));
      auto part = [&](const char* name, const std::shared_ptr<Mesh>& mesh, float z, bool shown) {
        auto& o = slot.addChild(name);
        o.transform.setLocalPosition({0, 0, z});
        auto& mr = o.add<MeshRenderer>();
        mr.mesh = mesh;
        mr.material = mat;
        mr.setEnabled(shown);
      };
      // The starting look is the unpressed one and must agree with press(bubble, false), which
      // looks these names up.
      part("FrontPop", front, thickness * 0.5f, true);
      part("FrontPopPressed", frontPressed, thickness * 0.5f, false);
      part("BackPop", back, -thickness * 0.5f, false);
      part("BackPopPressed", backPressed, -thickness * 0.5f, true);
      part("RingFront", ring, thickness * 0.5f, true);
      part("RingBack", ringBack, -thickness * 0.5f, true);
      auto& col = slot.add<BoxCollider>();
      // Deep enough for a dome of height 30 on either face: 2 * (17 + 30) = 94. Being centred, it
      // serves the toy equally well when flipped.
      col.setSize({2 * radius, 2 * radius, thickness + 60});
      out.bubbles.push_back(&slot);
    }
  }

  addButton(screen, "Home", "Home", {0.5f, 0}, {-250, 150}, {0.55f, 0.42f, 0.85f, 1});
  addButton(screen, "Spin", "Spin", {0.5f, 0}, {250, 150}, {0.95f, 0.5f, 0.62f, 1});
}

// Shows a bubble's pressed face (front) and bulging back, as a press does,
// or the other way round.
inline void press(Object& bubble, bool pressed = true) {
  // A part that is not found is skipped, but one that is found must carry a MeshRenderer. States
  // are set, not toggled, so repeating a call changes nothing, and the rings are left alone.
  auto set = [&](const char* part, bool on) {
    if (auto* o = bubble.find(part)) o->get<MeshRenderer>()->setEnabled(on);
  };
  set("FrontPop", !pressed);
  set("FrontPopPressed", pressed);
  set("BackPop", pressed);
  set("BackPopPressed", !pressed);
}

}  // namespace windowtest
