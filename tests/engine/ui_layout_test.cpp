// The frame lays out only what changed since its last layout: after every
// kind of change, made between frames or during one, each shown rectangle
// is where a full layout from scratch puts it. And the UI hit test sees the
// elements that catch the pointer, not the 3D objects under the canvas.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Operations.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "support/UiLayoutCheck.h"

using namespace engine;
using testing_support::expectLaidOutAsFromScratch;
using testing_support::laidOut;

namespace {

// Adds the RectTransform itself, so the object should not have one yet. The reference returned
// lets a caller set what is not a parameter, such as the pivot.
RectTransform& place(Object& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pos, Vec2 size) {
  auto& rt = o.add<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.anchoredPosition = pos;
  rt.sizeDelta = size;
  return rt;
}

// Runs a change from inside the frame's updates, as game code does.
struct DuringUpdate : Component {
  POPIT_COMPONENT(DuringUpdate)
  std::function<void()> change;
  // The exchange empties the member before the call, so a change runs in one update only, and a
  // later frame without a new one does nothing.
  void update() override {
    if (change) std::exchange(change, nullptr)();
  }
};

// A panel with a corner badge, a label and a hidden part; a scroll view
// whose content is a grid of five cells.
struct UiScene {
  // Plain pointers to objects the scene owns. They are null until build has run.
  Object* canvas = nullptr;
  Object* panel = nullptr;
  Object* badge = nullptr;
  Object* label = nullptr;
  Object* hidden = nullptr;
  Object* view = nullptr;
  Object* content = nullptr;
  std::vector<Object*> cells;
  DuringUpdate* hook = nullptr;

  void build(Scene& s) {
    auto& cam = s.addRoot("Camera");
    cam.transform.setLocalPosition({0, 0, -10});
    cam.add<Camera>();
    // The hook is a root of its own, outside the canvas, so no change to the UI tree hides or
    // moves it.
    hook = &s.addRoot("Hook").add<DuringUpdate>();
    canvas = &s.addRoot("Canvas");
    canvas->add<RectTransform>();
    canvas->add<Canvas>();
    panel = &canvas->addChild("Panel");
    place(*panel, {0, 0.5f}, {1, 1}, {0, -20}, {-100, -80});
    badge = &panel->addChild("Badge");
    place(*badge, {1, 1}, {1, 1}, {-40, -40}, {80, 80});
    label = &panel->addChild("Label");
    place(*label, {0, 0}, {1, 0}, {0, 60}, {-40, 100}).pivot = {0.5f, 0};
    label->add<Text>().text = "Pops";
    hidden = &panel->addChild("Hidden");
    place(*hidden, {0, 0}, {1, 1}, {0, 0}, {-200, -200});
    place(hidden->addChild("Inner"), {0.25f, 0.25f}, {0.75f, 0.75f}, {10, 0}, {0, 0});
    view = &canvas->addChild("View");
    place(*view, {0, 0}, {1, 0.5f}, {0, 0}, {-60, -500});
    view->add<ScrollView>();
    content = &view->addChild("Content");
    auto& crt = place(*content, {0, 1}, {1, 1}, {0, 0}, {0, 400});
    crt.pivot = {0.5f, 1};
    view->get<ScrollView>()->content = refOf(&crt);
    // Three columns put the five cells in two rows. The grid fits the content's height to them, so
    // the 400 given above gives way to 660.
    auto& grid = content->add<GridLayout>();
    grid.cellSize = {280, 300};
    grid.columns = 3;
    for (int i = 0; i < 5; ++i) {
      cells.push_back(&content->addChild("Cell" + std::to_string(i)));
      cells.back()->add<RectTransform>();
      // Each cell has a child of its own, so a cell that moves must take a deeper rectangle along.
      place(cells.back()->addChild("Tag"), {0, 0}, {1, 0}, {0, 20}, {0, 40});
    }
  }
};

// One case of the parameterised test. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct Change {
  const char* name;
  // May be null, in which case the test goes straight to the change.
  std::function<void(Engine&, UiScene&)> before;  // made and laid out first
  std::function<void(Engine&, UiScene&)> change;
  // Compared with what really happened, so a case whose change has no effect by mistake fails
  // instead of passing unnoticed.
  bool moves;  // whether some shown rectangle moves
};

// The tests refer to entries by index. The list is a static built on first use, so references into
// it stay valid for the whole run.
const std::vector<Change>& changes() {
  static const std::vector<Change> all{
      {"ShownAfterBeingHiddenWhileItsParentGrew",
       [](Engine& e, UiScene& u) {
         // The part is hidden and a frame run before its parent is resized, so the new size
         // arrives while the part is out of the layout. The change itself only shows it again.
         u.hidden->setActive(false);
         e.frame(1.0f / 60);
         u.panel->get<RectTransform>()->sizeDelta = {-300, 40};
       },
       [](Engine&, UiScene& u) { u.hidden->setActive(true); }, true},
      {"ParentResized", nullptr,
       [](Engine&, UiScene& u) {
         u.panel->get<RectTransform>()->sizeDelta = {-400, 100};
       },
       true},
      {"ReAnchored", nullptr,
       [](Engine&, UiScene& u) {
         auto* rt = u.badge->get<RectTransform>();
         rt->anchorMin = rt->anchorMax = {0, 0};
       },
       true},
      {"PivotTurned", nullptr,
       [](Engine&, UiScene& u) {
         u.badge->get<RectTransform>()->pivot = {0, 1};
       },
       true},
      {"ScreenSizeChanged", nullptr,
       [](Engine& e, UiScene&) {
         e.setScreenSize({1440, 1920});
       },
       true},
      {"TextGrows", nullptr,
       [](Engine&, UiScene& u) { u.label->get<Text>()->text = "Pops <size=90>12345678901234567890</size>"; }, false},
      {"ScrollViewMoved", nullptr,
       [](Engine&, UiScene& u) {
         u.view->get<RectTransform>()->anchoredPosition = {30, 250};
       },
       true},
      {"ScrollViewScrolled", nullptr, [](Engine&, UiScene& u) { u.view->get<ScrollView>()->scroll = 180; }, true},
      {"ScrolledPastItsContentThenTheContentShrinks",
       [](Engine&, UiScene& u) { u.view->get<ScrollView>()->scroll = 600; },
       [](Engine&, UiScene& u) {
         // Two cells remain, which is one row: the content shrinks from 660 to 2 * 20 + 300 = 340,
         // and the scroll set before has to come back with it.
         for (int i = 2; i < 5; ++i) u.cells[size_t(i)]->setActive(false);
       },
       true},
      {"GridChildHidden", nullptr, [](Engine&, UiScene& u) { u.cells[1]->setActive(false); }, true},
      {"GridChildAddedAndOneMovedToTheEnd", nullptr,
       [](Engine&, UiScene& u) {
         u.content->addChild("Extra").add<RectTransform>();
         // The content is already this cell's parent; setting it again moves the cell behind
         // Extra, so the grid's order changes as well as its count.
         u.cells[0]->setParent(u.content);
       },
       true},
      {"GridColumnsChanged", nullptr, [](Engine&, UiScene& u) { u.content->get<GridLayout>()->columns = 2; }, true},
      {"MovedToAnotherParent", nullptr, [](Engine&, UiScene& u) { u.badge->setParent(u.cells[4]); }, true},
      {"PositionOverwrittenByOtherCode", nullptr,
       [](Engine&, UiScene& u) {
         // Writes the transform behind the layout's back. Nothing should move, because the layout
         // has to put the badge back where its anchors say.
         u.badge->transform.setLocalPosition({999, -999, 0});
       },
       false},
  };
  return all;
}

enum class When { BetweenFrames, DuringAFrame };

// The parameter is an index into changes() and the moment at which that change is made.
struct LayoutChanges : ::testing::TestWithParam<std::tuple<size_t, When>> {
  Runtime engine;
  UiScene ui;
  void SetUp() override {
    engine.registerScene("UI", [&](Scene& s) { ui.build(s); });
    engine.openScene("UI");
    engine.frame(1.0f / 60);
    engine.frame(1.0f / 60);
  }
};

// Takes the shown rectangles before and after the change, checks that they differ exactly when the
// case says so, then compares the result with a full layout.
TEST_P(LayoutChanges, LeaveEveryShownRectangleWhereAFullLayoutPutsIt) {
  const Change& c = changes()[std::get<0>(GetParam())];
  if (c.before) {
    c.before(engine, ui);
    engine.frame(1.0f / 60);
  }
  // Taken after the case's preparation has been laid out, so only the change itself counts as a
  // difference.
  auto was = laidOut(engine);
  if (std::get<1>(GetParam()) == When::BetweenFrames) {
    c.change(engine, ui);
    engine.frame(1.0f / 60);
  } else {
    // Made by game code after the frame's layout: drawing places it.
    ui.hook->change = [&] { c.change(engine, ui); };
    // The hook fires within this frame's updates. No second frame follows, so building the draw
    // list is what must bring the rectangles up to date before they are read.
    engine.frame(1.0f / 60);
    DrawList list;
    buildDrawList(engine, list);
  }
  auto now = laidOut(engine);
  EXPECT_EQ(now != was, c.moves) << "the change should " << (c.moves ? "" : "not ") << "move something";
  expectLaidOutAsFromScratch(engine);
}

// Pairs each change with both moments, so a new entry in changes() gets its two tests without any
// edit here.
INSTANTIATE_TEST_SUITE_P(Ui, LayoutChanges,
                         ::testing::Combine(::testing::Range(size_t(0), changes().size()),
                                            ::testing::Values(When::BetweenFrames, When::DuringAFrame)),
                         [](const auto& info) {
                           // Gives names such as ParentResized_DuringAFrame.
                           return std::string(changes()[std::get<0>(info.param)].name) +
                                  (std::get<1>(info.param) == When::BetweenFrames ? "_BetweenFrames" : "_DuringAFrame");
                         });

struct LayoutFixture : ::testing::Test {
  Runtime engine;
  UiScene ui;
  void SetUp() override {
    engine.registerScene("UI", [&](Scene& s) { ui.build(s); });
    engine.openScene("UI");
    engine.frame(1.0f / 60);
  }
};

// A hidden part is left alone by the frame; asked for, its rectangle is the
// one it would have if shown.
TEST_F(LayoutFixture, HiddenPartsAreNotLaidOutButTheirRectanglesAreKnown) {
  ui.hidden->setActive(false);
  engine.frame(1.0f / 60);
  ui.panel->get<RectTransform>()->sizeDelta = {-300, 40};
  auto* inner = ui.hidden->child(0)->get<RectTransform>();
  // A mark that no layout would give as a size. If it is still there after the frame, the frame
  // left the hidden part alone.
  inner->rectMin = inner->rectSize = {-1, -1};
  engine.frame(1.0f / 60);
  EXPECT_EQ(inner->rectMin, Vec2(-1, -1));
  // Asked before the full layout below, so the answer cannot simply be read from that layout's
  // result.
  Rect asked = uiScreenRect(engine, *ui.hidden->child(0));
  // Laying out the whole canvas by hand covers hidden parts too, which gives the rectangle to
  // compare with.
  ui.canvas->get<Canvas>()->layout(engine.screenSize());
  Rect full = uiScreenRect(engine, *ui.hidden->child(0));
  EXPECT_NE(inner->rectMin, Vec2(-1, -1));
  EXPECT_FLOAT_EQ(asked.x, full.x);
  EXPECT_FLOAT_EQ(asked.y, full.y);
  EXPECT_FLOAT_EQ(asked.w, full.w);
  EXPECT_FLOAT_EQ(asked.h, full.h);
}

// The grid's fitted height and the view's clamp take effect in the frame of
// the change, not one later.
TEST_F(LayoutFixture, AGridAndItsScrollFollowTheirChildrenAtOnce) {
  auto* sv = ui.view->get<ScrollView>();
  auto* crt = ui.content->get<RectTransform>();
  // Far past the end on purpose, so the value read after the frame is the clamp's limit.
  sv->scroll = 10000;
  engine.frame(1.0f / 60);
  // Read once and used for both checks, as the view's own size does not depend on its content.
  const float viewH = ui.view->get<RectTransform>()->rectSize.y;
  // Two margins of 20, two rows of 300 and one gap of 20 make 660.
  EXPECT_FLOAT_EQ(crt->rectSize.y, 2 * 20 + 2 * 300 + 20);
  EXPECT_FLOAT_EQ(sv->scroll, std::max(0.0f, crt->rectSize.y - viewH));
  for (int i = 0; i < 5; ++i) ui.content->addChild("More" + std::to_string(i)).add<RectTransform>();
  sv->scroll = 10000;
  engine.frame(1.0f / 60);
  // Ten cells in three columns take four rows: 40 + 1200 + 60 = 1300.
  EXPECT_FLOAT_EQ(crt->rectSize.y, 2 * 20 + 4 * 300 + 3 * 20);
  EXPECT_FLOAT_EQ(sv->scroll, crt->rectSize.y - viewH);
}

// ---- hit test ----

struct Events : Component {
  // Counts presses that reach a 3D object, as against PlayClicks, which counts clicks on the
  // button.
  POPIT_COMPONENT(Events)
  int down = 0;
  void onPointerDown() override { ++down; }
};

struct PlayClicks : Component {
  POPIT_COMPONENT(PlayClicks)
  void Click() { ++clicks; }
  int clicks = 0;
};
// Registered during static initialisation, before any fixture binds the operation by name. The
// string bound in SetUp has to match this class and "Click".
RegisterOperation<PlayClicks> clicksOp("Click", &PlayClicks::Click);

// A toy under the play screen, as in the game: its bubbles are 3D objects
// under a UI element; a button lies over the left bubble, a see-through
// overlay over everything.
struct ToyUnderCanvas : ::testing::Test {
  Runtime engine;
  Object* left = nullptr;
  Object* right = nullptr;
  Object* overlay = nullptr;
  PlayClicks* clicks = nullptr;
  void SetUp() override {
    engine.registerScene("Play", [&](Scene& s) {
      auto& canvas = testing_support::addCameraAndCanvas(s);
      auto& play = canvas.addChild("Play");
      place(play, {0, 0}, {1, 1}, {0, 0}, {0, 0});
      // Neither object gets a RectTransform, so the bubbles hang below the UI by plain transforms.
      auto& toy = play.addChild("ModelsArea").addChild("Toy");
      for (float x : {-250.0f, 250.0f}) {
        auto& b = toy.addChild(x < 0 ? "Left" : "Right");
        b.transform.setLocalPosition({x, 0, 0});
        b.add<BoxCollider>().setSize({160, 160, 40});
        b.add<Events>();
        (x < 0 ? left : right) = &b;
      }
      auto& button = play.addChild("Button");
      // Centred on the left bubble and larger than it, 200 against 160, so the bubble's middle is
      // well covered.
      place(button, {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 0}, {200, 200});
      button.add<Image>();
      // Added before the binding below, which needs a reference to it.
      clicks = &button.add<PlayClicks>();
      bindOperation(button.add<Button>().onClick, "PlayClicks.Click", refOf(clicks));
      overlay = &canvas.addChild("Overlay");
      place(*overlay, {0, 0}, {1, 1}, {0, 0}, {0, 0});
      // The overlay starts out letting the pointer through. Tests turn this on when they want it
      // to catch.
      overlay->add<Image>().raycastTarget = false;
    });
    engine.openScene("Play");
    engine.frame(1.0f / 60);
  }
  // Works out the screen position from the collider and the main camera, so the tests hold no
  // pixel values. There must be an active camera.
  Vec2 at(Object& bubble) {
    return bubble.get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center();
  }
  // Press and release each get a frame of their own, so the engine sees both. The pointer ends up
  // released, ready for another tap.
  void tap(Vec2 p) {
    engine.pointer().moveTo(p);
    engine.pointer().press();
    engine.frame(1.0f / 60);
    engine.pointer().release();
    engine.frame(1.0f / 60);
  }
};

TEST_F(ToyUnderCanvas, AButtonOverTheToyCatchesThePointerAndTheToyElsewhereGetsThePress) {
  // Makes sure the ray does meet a collider there. Otherwise the zero presses on the left bubble
  // below could come from a miss and not from the button.
  ASSERT_TRUE(raycastColliders(engine, Camera::main()->screenPointToRay(at(*left), engine.screenSize())));
  tap(at(*left));
  EXPECT_EQ(clicks->clicks, 1);
  EXPECT_EQ(left->get<Events>()->down, 0);
  tap(at(*right));
  EXPECT_EQ(right->get<Events>()->down, 1);
  EXPECT_EQ(clicks->clicks, 1);
}

TEST_F(ToyUnderCanvas, AnOverlayCatchesOnlyAsARaycastTargetThatIsOn) {
  auto* image = overlay->get<Image>();
  image->raycastTarget = true;
  tap(at(*right));
  EXPECT_EQ(right->get<Events>()->down, 0);
  // The image is still a raycast target here; being disabled is enough to let the press through.
  image->setEnabled(false);
  tap(at(*right));
  EXPECT_EQ(right->get<Events>()->down, 1);
  // Image and target flag are both on again, so now only the inactive object keeps the overlay
  // from catching, and the tap reaches the button beneath it.
  image->setEnabled(true);
  overlay->setActive(false);
  tap(at(*left));
  EXPECT_EQ(clicks->clicks, 1);
}

// A scroll view clips what lies under it: a button scrolled out of the view
// catches nothing, and the toy beneath gets the press.
TEST_F(ToyUnderCanvas, AButtonScrolledOutOfItsViewCatchesNothing) {
  Object& button = *engine.find("Canvas/Play/Button");
  Object& view = engine.find("Canvas/Play")->addChild("View");
  // The view is 200 high around y 300, so it spans 200 to 400. The button, moved 300 down from its
  // middle, spans -100 to 100 and lies wholly outside.
  place(view, {0.5f, 0.5f}, {0.5f, 0.5f}, {-250, 300}, {400, 200});
  view.add<ScrollView>();
  button.setParent(&view);
  button.get<RectTransform>()->anchoredPosition = {0, -300};  // over the left bubble, outside the view
  // Lays out the button at its new place before the tap begins.
  engine.frame(1.0f / 60);
  tap(at(*left));
  EXPECT_EQ(clicks->clicks, 0);
  EXPECT_EQ(left->get<Events>()->down, 1);
}

}  // namespace
