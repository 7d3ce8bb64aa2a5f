// The draw list's contract on small scenes: the world first, then each
// canvas in hierarchy order with the 3D objects under UI elements in place
// between the quads; what is hidden or switched off is absent; items inside
// scroll views carry their clip; texts carry their runs; and the list follows
// changes of the hierarchy between frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Meshes.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"

using namespace engine;

namespace {

// The drawing order as "mesh:Name", "quad:Name" and "text:Name".
std::vector<std::string> order(const DrawList& list) {
  std::vector<std::string> out;
  for (const DrawRun& run : list.runs)
    for (uint32_t i = run.first; i < run.first + run.count; ++i) {
      if (run.kind == DrawRun::Meshes) {
        out.push_back("mesh:" + list.meshes[i].object->name);
      } else {
        const QuadDraw& q = list.quads[i];
        out.push_back((q.text >= 0 ? "text:" : "quad:") + q.object->name);
      }
    }
  return out;
}

const QuadDraw* quadOf(const DrawList& list, const Object& o) {
  for (const QuadDraw& q : list.quads)
    if (q.object == &o) return &q;
  return nullptr;
}

const MeshDraw* meshOf(const DrawList& list, const Object& o) {
  for (const MeshDraw& m : list.meshes)
    if (m.object == &o) return &m;
  return nullptr;
}

RectTransform& place(Object& o, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto& rt = o.add<RectTransform>();
  rt.anchorMin = rt.anchorMax = anchor;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

Image& image(Object& o, Vec4 color = {1, 1, 1, 1}) {
  auto& img = o.add<Image>();
  img.color = color;
  return img;
}

MeshRenderer& box(Object& o) {
  auto& r = o.add<MeshRenderer>();
  r.mesh = makeBox();
  r.material = std::make_shared<Material>();
  return r;
}

Object& canvas(Scene& s, const std::string& name) {
  auto& c = s.addRoot(name);
  c.add<RectTransform>();
  c.add<Canvas>();
  return c;
}

struct DrawListTest : ::testing::Test {
  Runtime engine;
  DrawList list;

  // Builds the scene and lays it out (the frame's input phase does).
  void open(std::function<void(Scene&)> build) {
    engine.registerScene("S", [&, build](Scene& s) {
      auto& cam = s.addRoot("Camera");
      cam.transform.setLocalPosition({0, 0, -10});
      cam.add<Camera>();
      build(s);
    });
    engine.openScene("S");
    frame();
  }
  void frame() {
    engine.frame(1.0f / 60);
    buildDrawList(engine, list);
  }
  Object& at(const std::string& path) {
    Object* o = engine.find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
};

// Two screens, a toy in the world placed after the first canvas in the
// hierarchy, a toy under a panel and an inner canvas inside the first screen.
void buildScreens(Scene& s) {
  auto& menu = canvas(s, "Menu");
  auto& panel = menu.addChild("Panel");
  place(panel, {0.5f, 0.5f}, {0, 0}, {600, 600});
  image(panel);
  auto& toy = panel.addChild("PanelToy");
  toy.transform.setLocalScale(Vec3(200.0f));
  box(toy);
  auto& label = menu.addChild("Label");
  place(label, {0.5f, 1}, {0, -100}, {800, 120});
  label.add<Text>().text = "Menu";
  auto& inner = menu.addChild("Inner");
  inner.add<RectTransform>().fill();
  inner.add<Canvas>();
  auto& badge = inner.addChild("Badge");
  place(badge, {0, 0}, {100, 100}, {100, 100});
  image(badge);
  auto& world = s.addRoot("WorldToy");
  world.transform.setLocalPosition({1, 2, 3});
  box(world);
  auto& top = canvas(s, "Top");
  auto& bar = top.addChild("Bar");
  place(bar, {0.5f, 1}, {0, -50}, {1080, 100});
  image(bar);
}

TEST_F(DrawListTest, WorldFirstThenCanvasesInHierarchyOrderWithToysInPlace) {
  open(buildScreens);
  EXPECT_EQ(order(list), (std::vector<std::string>{"mesh:WorldToy", "quad:Panel", "mesh:PanelToy", "text:Label",
                                                   "quad:Badge", "quad:Bar"}));
  // The world is layer 0; each canvas drawn is the next, an inner one is part of its outer one.
  const MeshDraw* world = meshOf(list, at("WorldToy"));
  const MeshDraw* toy = meshOf(list, at("Menu/Panel/PanelToy"));
  ASSERT_TRUE(world && toy);
  EXPECT_EQ(world->layer, 0);
  EXPECT_EQ(toy->layer, 1);
  EXPECT_EQ(quadOf(list, at("Menu/Inner/Badge"))->layer, 1);
  EXPECT_EQ(quadOf(list, at("Top/Bar"))->layer, 2);
  // Placements are the objects' world matrices, under the UI too.
  for (const MeshDraw* m : {world, toy}) {
    Mat4 expected = m->object->transform.worldMatrix();
    for (int c = 0; c < 4; ++c)
      for (int r = 0; r < 4; ++r) EXPECT_NEAR(m->model[c][r], expected[c][r], 1e-3f * (1 + std::fabs(expected[c][r])));
  }
  // The panel's quad covers its rectangle on the screen.
  Rect want = uiScreenRect(engine, at("Menu/Panel"));
  Rect got = quadOf(list, at("Menu/Panel"))->rect;
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.w, want.w);
  EXPECT_FLOAT_EQ(got.h, want.h);
  ASSERT_TRUE(list.hasCamera);
  EXPECT_EQ(list.screen, engine.screenSize());
}

// Each way of hiding something leaves it out, and only it.
TEST(DrawList, HiddenOrSwitchedOffThingsAreAbsent) {
  struct Case {
    const char* what;
    std::function<void(Engine&)> hide;
    std::vector<std::string> gone;
  };
  const std::vector<Case> cases = {
      {"a hidden panel takes its toy along",
       [](Engine& e) { e.find("Menu/Panel")->setActive(false); },
       {"quad:Panel", "mesh:PanelToy"}},
      {"a switched-off renderer",
       [](Engine& e) { e.find("Menu/Panel/PanelToy")->get<MeshRenderer>()->setEnabled(false); },
       {"mesh:PanelToy"}},
      {"a switched-off image",
       [](Engine& e) { e.find("Menu/Panel")->get<Image>()->setEnabled(false); },
       {"quad:Panel"}},
      {"a switched-off canvas hides its screen and its toys",
       [](Engine& e) { e.find("Menu")->get<Canvas>()->setEnabled(false); },
       {"quad:Panel", "mesh:PanelToy", "text:Label", "quad:Badge"}},
      {"a switched-off inner canvas is still drawn by its outer one",
       [](Engine& e) { e.find("Menu/Inner")->get<Canvas>()->setEnabled(false); },
       {}},
      {"a see-through image", [](Engine& e) { e.find("Top/Bar")->get<Image>()->color.a = 0; }, {"quad:Bar"}},
      {"an empty text", [](Engine& e) { e.find("Menu/Label")->get<Text>()->text.clear(); }, {"text:Label"}},
      {"a renderer without a mesh",
       [](Engine& e) { e.find("WorldToy")->get<MeshRenderer>()->mesh.reset(); },
       {"mesh:WorldToy"}},
      {"a hidden world object", [](Engine& e) { e.find("WorldToy")->setActive(false); }, {"mesh:WorldToy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Runtime engine;
    DrawList list;
    engine.registerScene("S", [](Scene& s) {
      s.addRoot("Camera").add<Camera>();
      buildScreens(s);
    });
    engine.openScene("S");
    engine.frame(1.0f / 60);
    buildDrawList(engine, list);
    std::vector<std::string> expected;
    for (auto& item : order(list))
      if (std::find(c.gone.begin(), c.gone.end(), item) == c.gone.end()) expected.push_back(item);
    c.hide(engine);
    engine.frame(1.0f / 60);
    buildDrawList(engine, list);
    EXPECT_EQ(order(list), expected);
  }
}

TEST_F(DrawListTest, NoCameraListsNoMeshesButStillTheUi) {
  engine.registerScene("S", [](Scene& s) { buildScreens(s); });
  engine.openScene("S");
  engine.frame(1.0f / 60);
  buildDrawList(engine, list);
  EXPECT_FALSE(list.hasCamera);
  EXPECT_TRUE(list.meshes.empty());
  EXPECT_EQ(order(list), (std::vector<std::string>{"quad:Panel", "text:Label", "quad:Badge", "quad:Bar"}));
}

TEST_F(DrawListTest, ARendererWithoutMaterialGetsTheMissingLook) {
  open([](Scene& s) {
    auto& o = s.addRoot("Bare");
    o.add<MeshRenderer>().mesh = makeBox();
    auto& painted = s.addRoot("Painted");
    auto& r = box(painted);
    r.material->color = {0.1f, 0.2f, 0.3f, 0.5f};
    r.material->gloss = 0.9f;
    r.material->shading = Shading::Unlit;
    r.material->texture = std::make_shared<Texture>();
  });
  const MeshDraw* bare = meshOf(list, at("Bare"));
  const MeshDraw* painted = meshOf(list, at("Painted"));
  ASSERT_TRUE(bare && painted);
  EXPECT_EQ(bare->material, nullptr);
  EXPECT_EQ(bare->color, Vec4(0.62f, 0.62f, 0.62f, 1.0f));
  EXPECT_EQ(bare->texture, nullptr);
  auto& mat = *at("Painted").get<MeshRenderer>()->material;
  EXPECT_EQ(painted->material, &mat);
  EXPECT_EQ(painted->color, mat.color);
  EXPECT_EQ(painted->texture, mat.texture.get());
  EXPECT_FLOAT_EQ(painted->gloss, 0.9f);
  EXPECT_EQ(painted->shading, Shading::Unlit);
}

// ---- clipping ----

// A scroll view with a row of items in its content, a nested view that
// sticks out past its right edge, and an item outside both.
void buildScrolling(Scene& s) {
  auto& c = canvas(s, "Canvas");
  auto& view = c.addChild("View");
  place(view, {0.5f, 0.5f}, {0, 0}, {400, 400});
  image(view);  // the view's own background is not cut by itself
  auto& sv = view.add<ScrollView>();
  auto& content = view.addChild("Content");
  auto& crt = place(content, {0.5f, 1}, {0, 0}, {400, 1200});
  crt.pivot = {0.5f, 1};
  sv.content = refOf(&crt);
  auto& first = content.addChild("First");
  place(first, {0.5f, 1}, {0, -100}, {300, 150});
  image(first);
  auto& caption = first.addChild("Caption");
  caption.add<RectTransform>().fill();
  caption.add<Text>().text = "first";
  auto& toy = first.addChild("FirstToy");
  toy.transform.setLocalScale(Vec3(100.0f));
  box(toy);
  auto& last = content.addChild("Last");
  place(last, {0.5f, 1}, {0, -1100}, {300, 150});
  image(last);
  auto& inner = content.addChild("Inner");
  place(inner, {0.5f, 1}, {250, -300}, {300, 200});  // half of it right of the outer view
  inner.add<ScrollView>();
  auto& innerItem = inner.addChild("InnerItem");
  innerItem.add<RectTransform>().fill();
  image(innerItem);
  auto& outside = c.addChild("Outside");
  place(outside, {0, 0}, {100, 100}, {100, 100});
  image(outside);
}

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.w, want.w, 1e-3f);
  EXPECT_NEAR(got.h, want.h, 1e-3f);
}

TEST_F(DrawListTest, ItemsInsideAScrollViewCarryItsClip) {
  open(buildScrolling);
  Rect view = uiScreenRect(engine, at("Canvas/View"));
  for (const char* path : {"Canvas/View/Content/First", "Canvas/View/Content/First/Caption"}) {
    SCOPED_TRACE(path);
    const QuadDraw* q = quadOf(list, at(path));
    ASSERT_NE(q, nullptr);
    ASSERT_GE(q->clip, 0);
    expectRect(list.clips[size_t(q->clip)], view);
  }
  const MeshDraw* toy = meshOf(list, at("Canvas/View/Content/First/FirstToy"));
  ASSERT_NE(toy, nullptr);
  ASSERT_GE(toy->clip, 0);
  expectRect(list.clips[size_t(toy->clip)], view);
  EXPECT_EQ(quadOf(list, at("Canvas/View"))->clip, -1);
  EXPECT_EQ(quadOf(list, at("Canvas/Outside"))->clip, -1);
  // The runs break where the clip changes, so the back end can switch it there.
  for (const DrawRun& run : list.runs)
    for (uint32_t i = run.first; i < run.first + run.count; ++i)
      EXPECT_EQ(run.clip, run.kind == DrawRun::Meshes ? list.meshes[i].clip : list.quads[i].clip);
}

TEST_F(DrawListTest, NestedClipsIntersect) {
  open(buildScrolling);
  Rect view = uiScreenRect(engine, at("Canvas/View"));
  Rect inner = uiScreenRect(engine, at("Canvas/View/Content/Inner"));
  ASSERT_GT(inner.x + inner.w, view.x + view.w);  // it does stick out
  const QuadDraw* q = quadOf(list, at("Canvas/View/Content/Inner/InnerItem"));
  ASSERT_NE(q, nullptr);
  ASSERT_GE(q->clip, 0);
  Rect want{inner.x, inner.y, view.x + view.w - inner.x, inner.h};
  expectRect(list.clips[size_t(q->clip)], want);

  // With the outer view switched off only the inner one clips.
  at("Canvas/View").get<ScrollView>()->setEnabled(false);
  frame();
  q = quadOf(list, at("Canvas/View/Content/Inner/InnerItem"));
  ASSERT_NE(q, nullptr);
  expectRect(list.clips[size_t(q->clip)], inner);
  EXPECT_EQ(quadOf(list, at("Canvas/View/Content/First"))->clip, -1);
}

TEST_F(DrawListTest, ContentScrolledOutIsClipped) {
  open(buildScrolling);
  EXPECT_EQ(quadOf(list, at("Canvas/View/Content/Last")), nullptr);  // below the view at first
  ASSERT_NE(quadOf(list, at("Canvas/View/Content/First")), nullptr);

  at("Canvas/View").get<ScrollView>()->scroll = 900;
  frame();
  Rect view = uiScreenRect(engine, at("Canvas/View"));
  EXPECT_EQ(quadOf(list, at("Canvas/View/Content/First")), nullptr);
  const QuadDraw* last = quadOf(list, at("Canvas/View/Content/Last"));
  ASSERT_NE(last, nullptr);
  expectRect(list.clips[size_t(last->clip)], view);
  // A text may spill past its rectangle, so it stays, cut by its clip.
  const QuadDraw* caption = quadOf(list, at("Canvas/View/Content/First/Caption"));
  ASSERT_NE(caption, nullptr);
  ASSERT_GE(caption->clip, 0);
  EXPECT_LE(caption->rect.y + caption->rect.h, list.clips[size_t(caption->clip)].y);
}

// ---- texts ----

TEST_F(DrawListTest, TextsCarryTheirRunsInScreenPixels) {
  engine.setScreenSize({540, 960});  // half the reference: sizes halve
  open([](Scene& s) {
    auto& c = canvas(s, "Canvas");
    auto& label = c.addChild("Label");
    place(label, {0.5f, 0.5f}, {0, 0}, {800, 200});
    auto& t = label.add<Text>();
    t.text = "Pops <size=72>12</size> left";
    t.fontSize = 56;
    t.bold = true;
    t.align = TextAlign::Right;
    t.color = {0.2f, 0.3f, 0.4f, 1};
  });
  const QuadDraw* q = quadOf(list, at("Canvas/Label"));
  ASSERT_NE(q, nullptr);
  ASSERT_GE(q->text, 0);
  EXPECT_EQ(q->color, Vec4(0.2f, 0.3f, 0.4f, 1));
  expectRect(q->rect, uiScreenRect(engine, at("Canvas/Label")));
  const TextDraw& t = list.texts[size_t(q->text)];
  EXPECT_EQ(list.source(t), "Pops <size=72>12</size> left");
  EXPECT_TRUE(t.bold);
  EXPECT_EQ(t.align, TextAlign::Right);
  EXPECT_FLOAT_EQ(t.fontSize, 56.0f);
  EXPECT_FLOAT_EQ(t.scale, 0.5f);
  ASSERT_EQ(t.runCount, 3u);
  const std::vector<std::pair<std::string, float>> expected = {{"Pops ", 28}, {"12", 36}, {" left", 28}};
  for (uint32_t i = 0; i < t.runCount; ++i) {
    const TextRunDraw& run = list.textRuns[t.firstRun + i];
    EXPECT_EQ(list.text(run), expected[i].first);
    EXPECT_FLOAT_EQ(run.pixelSize, expected[i].second);
  }

  // A changed text is listed as it is now.
  at("Canvas/Label").get<Text>()->text = "Pops <size=72>13</size> left";
  frame();
  const TextDraw& again = list.texts[size_t(quadOf(list, at("Canvas/Label"))->text)];
  EXPECT_EQ(list.text(list.textRuns[again.firstRun + 1]), "13");
}

// ---- changes between frames ----

TEST_F(DrawListTest, FollowsChangesOfTheHierarchy) {
  open(buildScreens);
  // A toy moved from the world under the top bar now draws in place there.
  at("WorldToy").setParent(&at("Top/Bar"));
  frame();
  EXPECT_EQ(order(list), (std::vector<std::string>{"quad:Panel", "mesh:PanelToy", "text:Label", "quad:Badge",
                                                   "quad:Bar", "mesh:WorldToy"}));
  // Things made later join at their place in the hierarchy.
  auto& extra = at("Menu").addChild("Extra");
  place(extra, {0.5f, 0.5f}, {0, 0}, {50, 50});
  image(extra);
  auto& first = engine.scene().addRoot("Later");
  box(first);
  frame();
  EXPECT_EQ(order(list), (std::vector<std::string>{"mesh:Later", "quad:Panel", "mesh:PanelToy", "text:Label",
                                                   "quad:Badge", "quad:Extra", "quad:Bar", "mesh:WorldToy"}));
  // Destroyed objects are gone at once.
  engine.destroy(&at("Menu/Panel"));
  frame();
  EXPECT_EQ(order(list), (std::vector<std::string>{"mesh:Later", "text:Label", "quad:Badge", "quad:Extra", "quad:Bar",
                                                   "mesh:WorldToy"}));
  // A moved placement shows in the next list without any change of the tree.
  at("Later").transform.setLocalPosition({4, 5, 6});
  buildDrawList(engine, list);
  EXPECT_EQ(Vec3(meshOf(list, at("Later"))->model[3]), Vec3(4, 5, 6));
}

}  // namespace
