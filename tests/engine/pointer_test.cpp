/*
 * Drives the pointer, the ray casts and the UI plane through a real Runtime. Pointer tests move,
 * press or release and then run a frame, which is when the events are delivered to the nearest
 * collider or to the UI lying over it. The ray and canvas tests run a table of changes, each on a
 * new engine: they use the engine once, change something, and compare its next answer with one
 * worked out from scratch, so a stale cached value shows up. Two short tests at the end cover
 * event listeners and size markup.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "support/UiLayoutCheck.h"

using namespace engine;

namespace {

// Counts the pointer callbacks its object receives, so a test can tell which of two overlapping
// colliders was chosen.
struct Events : Component {
  POPIT_COMPONENT(Events)
  int over = 0, down = 0, up = 0;
  void onPointerOver() override { ++over; }
  void onPointerDown() override { ++down; }
  void onPointerUp() override { ++up; }
};

// What the tests' buttons are bound to.
struct ClickCounter : Component {
  POPIT_COMPONENT(ClickCounter)
  void Click() { ++clicks; }
  // The tests read this to see how often the bound operation ran, so an unwanted second call would
  // show up as well as a missing one.
  int clicks = 0;
};
RegisterOperation<ClickCounter> clickOp("Click", &ClickCounter::Click);

// Two colliders lie one behind the other on the line through the middle of the screen, seen from a
// camera at z = -10: Near at z = 0 and Far at z = 5. The canvas starts without any child, so
// nothing on it takes the pointer until a test adds a button.
struct PointerFixture : ::testing::Test {
  Runtime engine;
  Object* near = nullptr;
  Object* far = nullptr;
  Object* canvas = nullptr;
  void SetUp() override {
    engine.registerScene("P", [&](Scene& s) {
      auto& cam = s.addRoot("Camera");
      cam.transform.setLocalPosition({0, 0, -10});
      cam.add<Camera>();
      near = &s.addRoot("Near");
      near->add<BoxCollider>();
      near->add<Events>();
      far = &s.addRoot("Far");
      far->transform.setLocalPosition({0, 0, 5});
      // Four times as wide and high, so Far still lies behind Near at the middle of the screen.
      far->transform.setLocalScale({4, 4, 1});
      far->add<BoxCollider>();
      far->add<Events>();
      canvas = &s.addRoot("Canvas");
      canvas->add<RectTransform>();
      canvas->add<Canvas>();
    });
    engine.openScene("P");
  }
  Vec2 centre() const { return engine.screenSize() * 0.5f; }
};

}  // namespace

TEST_F(PointerFixture, NearestEnabledColliderGetsTheEvents) {
  engine.pointer().moveTo(centre());
  engine.pointer().press();
  // Moving and pressing are only requests until a frame handles them.
  engine.frame(0.016f);
  EXPECT_EQ(near->get<Events>()->down, 1);
  EXPECT_EQ(near->get<Events>()->over, 1);
  EXPECT_EQ(far->get<Events>()->down, 0);

  // The pointer stays where it is. With Near out of the running, the next frame has to find Far on
  // the same ray.
  near->get<BoxCollider>()->setEnabled(false);
  engine.frame(0.016f);
  EXPECT_EQ(far->get<Events>()->over, 1);
}

TEST_F(PointerFixture, ReleaseGoesToThePressedColliderWhereverThePointerIs) {
  engine.pointer().moveTo(centre());
  engine.pointer().press();
  engine.frame(0.016f);
  // Near the corner of the screen, away from the box. The release still belongs to the collider
  // that took the press, so a dragged pointer cannot leave it held down.
  engine.pointer().moveTo({1, 1});
  engine.pointer().release();
  engine.frame(0.016f);
  EXPECT_EQ(near->get<Events>()->up, 1);
}

TEST_F(PointerFixture, ColliderProjectsWhereTheRayHitsIt) {
  auto* cam = Camera::main();
  // The projected rectangle and the ray test must agree: a ray through the rectangle's middle
  // hits, and one past its corner misses.
  Rect r = near->get<BoxCollider>()->screenRect(*cam, engine.screenSize());
  EXPECT_TRUE(r.contains(centre()));
  Ray ray = cam->screenPointToRay(r.center(), engine.screenSize());
  // raycast gives the distance along the ray, and a negative number for a miss.
  EXPECT_GT(near->get<BoxCollider>()->raycast(ray), 0.0f);
  // 20 pixels beyond the corner on both axes, clear of the box.
  Ray off = cam->screenPointToRay({r.x + r.w + 20, r.y + r.h + 20}, engine.screenSize());
  EXPECT_LT(near->get<BoxCollider>()->raycast(off), 0.0f);
}

// The frame keeps the colliders' boxes between frames; a box changed in
// place (no object added, moved between parents or switched on or off)
// must still be hit where it is now. Each change is checked against every
// collider's own test, over a grid of rays across a turned tray of boxes:
// 3 x 3 of them (tested box by box), and 12 x 12 (through the grid over the
// tray's plane that a large run of boxes is tested by).
TEST(ColliderArrays, ChangedBoxesAreHitWhereTheyAreNow) {
  // A change gets both the object and its collider, since some cases alter the transform and
  // others the box itself.
  struct Change {
    const char* what;
    std::function<void(Object& box, BoxCollider& c)> apply;
  };
  const std::vector<Change> changes = {
      {"moved",
       [](Object& b, BoxCollider&) { b.transform.setLocalPosition(b.transform.localPosition() + Vec3(0.7f, 0, 0)); }},
      {"moved towards the camera",
       [](Object& b, BoxCollider&) {
         Vec3 p = b.transform.localPosition();
         // The camera is at z = -10, so a negative z brings the box nearer and it can now cover
         // its neighbours.
         p.z = -2.0f;
         b.transform.setLocalPosition(p);
       }},
      {"scaled",
       [](Object& b, BoxCollider&) {
         b.transform.setLocalScale({2.5f, 0.5f, 1.0f});
       }},
      {"mirrored",
       [](Object& b, BoxCollider&) {
         // A negative scale turns the box's extent around on x, so code that takes the lower
         // corner for the smaller value has to cope with it.
         b.transform.setLocalScale({-1.5f, 1.0f, 1.0f});
       }},
      {"turned",
       [](Object& b, BoxCollider&) {
         b.transform.setLocalEulerAngles({0, 0, 40});
       }},
      {"box resized",
       [](Object&, BoxCollider& c) {
         c.setSize({3.0f, 0.2f, 1.0f});
       }},
      {"box shifted",
       [](Object&, BoxCollider& c) {
         c.setCenter({0.0f, 0.9f, 0.0f});
       }},
      {"collider disabled", [](Object&, BoxCollider& c) { c.setEnabled(false); }},
      // The toy under the boxes moves or turns: the ray comes into its space anew.
      {"tray moved",
       [](Object& b, BoxCollider&) {
         // The box's own transform is untouched here; only its parent's changes, and the box has
         // to be hit at its new place all the same.
         b.parent()->transform.setLocalPosition({0.4f, -0.3f, 1.0f});
       }},
      {"tray turned",
       [](Object& b, BoxCollider&) {
         b.parent()->transform.setLocalEulerAngles({-10, 30, 0});
       }},
  };
  // 9 and 144 boxes, so every change goes through both ways of testing them.
  for (const int side : {3, 12})
    for (const Change& change : changes) {
      SCOPED_TRACE(std::string(change.what) + ", " + std::to_string(side) + " x " + std::to_string(side));
      // A new engine per case: no arrays are left over from the case before.
      Runtime engine;
      std::vector<Object*> boxes;
      engine.registerScene("T", [&](Scene& s) {
        auto& cam = s.addRoot("Camera");
        cam.transform.setLocalPosition({0, 0, -10});
        cam.add<Camera>();
        auto& tray = s.addRoot("Tray");
        tray.transform.setLocalEulerAngles({15, -20, 5});
        // 1.2 apart (3 x 3), or 0.3 apart at a third of the size (12 x 12), over the same tray.
        const float step = side == 3 ? 1.2f : 0.3f;
        // Lays the boxes out row by row about the tray's middle. For 3 x 3 the columns stand at
        // -1.2, 0 and 1.2; for 12 x 12 they run from -1.65 to 1.65.
        for (int i = 0; i < side * side; ++i) {
          auto& b = tray.addChild("Box" + std::to_string(i));
          b.transform.setLocalPosition({float(i % side) * step - float(side - 1) * step / 2,
                                        float(i / side) * step - float(side - 1) * step / 2, 0.0f});
          // A third of the size keeps the small boxes as close to one another, in proportion to
          // their spacing, as the large ones are.
          if (side > 3) b.transform.setLocalScale(Vec3(1.0f / 3));
          b.add<BoxCollider>();
          boxes.push_back(&b);
        }
        // The same box twice: the first in scene order wins.
        tray.addChild("Twin").add<BoxCollider>();
      });
      engine.openScene("T");
      auto* cam = Camera::main();
      const Vec2 screen = engine.screenSize();
      // Works out the right answer the slow way, asking every listed collider in turn, and expects
      // the fast path to name the same one, or null where nothing is hit.
      auto check = [&] {
        for (int y = 0; y <= 40; ++y)
          for (int x = 0; x <= 24; ++x) {
            // 25 by 41 rays over the middle of the screen: from 0.25 to 0.75 of its width and from
            // 0.3 to 0.7 of its height.
            Ray ray = cam->screenPointToRay({screen.x * (0.25f + x / 48.0f), screen.y * (0.3f + y / 100.0f)}, screen);
            BoxCollider* want = nullptr;
            float bestT = std::numeric_limits<float>::max();
            for (auto* listed : engine.frameCache()->colliders) {
              auto* c = static_cast<BoxCollider*>(listed);
              // A disabled collider is given the same -1 as a miss, so one test below covers both.
              float t = c->enabled() ? c->raycast(ray) : -1.0f;
              // Strictly less, so at equal distance the collider listed first is kept. That
              // decides between a box and its twin.
              if (t >= 0.0f && t < bestT) {
                bestT = t;
                want = c;
              }
            }
            // A failed ASSERT leaves this lambda only, which ends the pass at the first wrong ray;
            // the test itself goes on.
            ASSERT_EQ(raycastColliders(engine, ray), want) << "ray through " << x << ", " << y;
          }
      };
      check();                                       // the arrays are made here
      // Index 4 is column 1, row 1 of 3 x 3, exactly where the twin lies. Index 77 is column 5,
      // row 6 of 12 x 12, at (-0.15, 0.15).
      Object& changed = *boxes[side == 3 ? 4 : 77];  // one in the middle
      BoxCollider& col = *changed.get<BoxCollider>();
      // Copies, not references: they must still hold the old values after the change is applied.
      const Vec3 position = changed.transform.localPosition(), scale = changed.transform.localScale();
      const Quat rotation = changed.transform.localRotation();
      const Vec3 centre = col.center(), size = col.size();
      change.apply(changed, col);
      check();
      // And back: a second change after the arrays caught up with the first.
      changed.transform.setLocalPosition(position);
      changed.transform.setLocalRotation(rotation);
      changed.transform.setLocalScale(scale);
      col.setCenter(centre);
      col.setSize(size);
      col.setEnabled(true);
      check();
    }
}

// The camera's ray through the pointer is the unprojection of the screen
// point through the camera as it is now, whatever changed since the last ray.
TEST(CameraRay, FollowsEveryChangeAtOnce) {
  // The screen size is passed by reference, so a case can change it as well as the camera or its
  // parent.
  struct Change {
    const char* what;
    std::function<void(Object& rig, Camera& cam, Vec2& screen)> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [](Object&, Camera&, Vec2&) {}},
      {"camera moved",
       [](Object&, Camera& c, Vec2&) {
         c.transform().setLocalPosition({1, 2, -8});
       }},
      {"camera turned",
       [](Object&, Camera& c, Vec2&) {
         c.transform().setLocalEulerAngles({5, 10, 0});
       }},
      {"rig moved",
       [](Object& rig, Camera&, Vec2&) {
         rig.transform.setLocalPosition({-3, 0, 1});
       }},
      {"rig scaled",
       [](Object& rig, Camera&, Vec2&) {
         rig.transform.setLocalScale({2, 2, 2});
       }},
      {"field of view", [](Object&, Camera& c, Vec2&) { c.fieldOfView = 35; }},
      {"near plane", [](Object&, Camera& c, Vec2&) { c.nearPlane = 2; }},
      {"far plane", [](Object&, Camera& c, Vec2&) { c.farPlane = 50; }},
      {"screen",
       [](Object&, Camera&, Vec2& screen) {
         screen = {900, 500};
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    Runtime engine;
    Object* rig = nullptr;
    engine.registerScene("C", [&](Scene& s) {
      // The camera hangs below a parent, so that a change further up the hierarchy is tested too.
      rig = &s.addRoot("Rig");
      auto& cam = rig->addChild("Camera");
      cam.transform.setLocalPosition({0, 0, -10});
      cam.add<Camera>();
    });
    engine.openScene("C");
    Camera& cam = *Camera::main();
    Vec2 screen = {540, 960};
    const Vec2 px = {120, 700};
    (void)cam.screenPointToRay(px, screen);
    // The ray taken just before gives the camera something to remember; from here on that would be
    // out of date.
    change.apply(*rig, cam, screen);
    const Mat4 inv = glm::inverse(cam.viewProjection(screen));
    // Turns pixels into the range -1 to 1, with y flipped because screen y grows downwards. On the
    // 540 x 960 screen the point (120, 700) becomes about (-0.556, -0.458).
    const float nx = 2.0f * px.x / screen.x - 1.0f, ny = 1.0f - 2.0f * px.y / screen.y;
    // The same point on the near plane (-1) and on the far plane (1) of clip space.
    const Vec4 a = inv * Vec4(nx, ny, -1.0f, 1.0f), b = inv * Vec4(nx, ny, 1.0f, 1.0f);
    // Dividing by w undoes the perspective. The expected origin lies on the near plane rather than
    // at the camera, which is why moving that plane must move the ray's origin.
    const Vec3 origin = Vec3(a) / a.w, direction = glm::normalize(Vec3(b) / b.w - origin);
    const Ray got = cam.screenPointToRay(px, screen);
    EXPECT_LT(glm::length(got.origin - origin), 1e-4f);
    EXPECT_LT(glm::length(got.direction - direction), 1e-5f);
  }
}

// The canvas stands before the camera in every frame, whatever moved since
// the last: its plane is where the camera and the canvas's own fields put it.
TEST(CanvasPlane, FollowsTheCameraInTheSameFrame) {
  struct Change {
    const char* what;
    std::function<void(Camera& cam, Canvas& canvas)> apply;
  };
  const std::vector<Change> changes = {
      {"nothing", [](Camera&, Canvas&) {}},
      {"camera moved",
       [](Camera& c, Canvas&) {
         c.transform().setLocalPosition({2, -1, -12});
       }},
      {"camera turned",
       [](Camera& c, Canvas&) {
         c.transform().setLocalEulerAngles({0, 20, 0});
       }},
      {"field of view", [](Camera& c, Canvas&) { c.fieldOfView = 40; }},
      {"plane distance", [](Camera&, Canvas& canvas) { canvas.planeDistance = 4; }},
      {"canvas moved by other code",
       [](Camera&, Canvas& canvas) {
         canvas.transform().setLocalPosition({5, 5, 5});
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    Runtime engine;
    engine.registerScene("C", [&](Scene& s) { testing_support::addCameraAndCanvas(s); });
    engine.openScene("C");
    // Puts the canvas in place once, so that the change below meets a plane already set up for the
    // old state.
    engine.frame(0.016f);
    Camera& cam = *Camera::main();
    Canvas& canvas = *Canvas::main();
    change.apply(cam, canvas);
    // One frame has to be enough; a canvas that lagged a frame behind would still stand at the old
    // place.
    engine.frame(0.016f);
    const float height = canvas.sizeFor(engine.screenSize()).y;
    // The height the camera sees at the plane's distance, divided by the canvas's height in its
    // own units. At a field of view of 40 degrees that visible height is 2 tan(20°), or about 0.73
    // times the distance.
    const float scale = 2.0f * canvas.planeDistance * std::tan(glm::radians(cam.fieldOfView) * 0.5f) / height;
    const Quat rot = cam.transform().rotation();
    // Straight ahead of the camera along its own z axis. In the case where other code moved the
    // canvas, this means the move is overwritten.
    const Vec3 at = cam.transform().position() + rot * Vec3(0, 0, canvas.planeDistance);
    EXPECT_LT(glm::length(canvas.transform().position() - at), 1e-4f);
    EXPECT_LT(glm::length(canvas.transform().localScale() - Vec3(scale)), 1e-6f);
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_GT(std::fabs(glm::dot(canvas.transform().rotation(), rot)), 1.0f - 1e-6f);
  }
}

TEST_F(PointerFixture, InteractableUiTakesThePointerFirst) {
  auto& btnObj = canvas->addChild("Button");
  auto& rt = btnObj.add<RectTransform>();
  rt.sizeDelta = {400, 400};
  auto& button = btnObj.add<Button>();
  auto& counter = btnObj.add<ClickCounter>();
  ASSERT_TRUE(bindOperation(button.onClick, "ClickCounter.Click", refOf(&counter)));
  // A reference, so the later checks read the current count.
  const int& clicks = counter.clicks;
  engine.pointer().moveTo(centre());
  engine.pointer().press();
  // Press and release get a frame each, so the button sees both steps.
  engine.frame(0.016f);
  engine.pointer().release();
  engine.frame(0.016f);
  EXPECT_EQ(clicks, 1);
  // The box lies under the same point, but the button took the pointer, so the box hears of
  // neither the hover nor the press.
  EXPECT_EQ(near->get<Events>()->over, 0);
  EXPECT_EQ(near->get<Events>()->down, 0);

  // Hidden, it neither clicks nor covers the collider.
  btnObj.setActive(false);
  // Same place as before: the pointer has not moved, so the button being hidden is the only
  // difference.
  engine.pointer().press();
  engine.frame(0.016f);
  engine.pointer().release();
  engine.frame(0.016f);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(near->get<Events>()->down, 1);
}

// Uses an event that belongs to no component, so the rule is shown to be the event's own and not a
// button's.
TEST_F(PointerFixture, CodeListenersAreRemovedContentBindingsStay) {
  Event<> ev;
  auto& counter = near->add<ClickCounter>();
  int code = 0;
  ASSERT_TRUE(bindOperation(ev, "ClickCounter.Click", refOf(&counter)));
  ev.addListener("Code.Added", [&] { ++code; });
  ev.removeAllListeners();
  // Added after the removal, so it must be called. The count of 1 below comes from this listener,
  // as the first one was dropped before any call.
  ev.addListener("Code.Again", [&] { ++code; });
  ev.invoke();
  EXPECT_EQ(counter.clicks, 1);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(ev.names(), (std::vector<std::string>{"ClickCounter.Click", "Code.Again"}));
}

TEST(SizeMarkup, SplitsRunsBySize) {
  // Text outside the tag takes the size passed in, 100, and text inside takes the tag's 60. The
  // tags themselves appear in neither run.
  auto runs = parseSizeMarkup("12:<size=60>34</size>", 100);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].text, "12:");
  EXPECT_EQ(runs[0].size, 100);
  EXPECT_EQ(runs[1].text, "34");
  EXPECT_EQ(runs[1].size, 60);
  // "x" is not a number, so the tag is not taken as markup and stays in the text as written.
  EXPECT_EQ(plainText("a<size=x>b"), "a<size=x>b");
}
