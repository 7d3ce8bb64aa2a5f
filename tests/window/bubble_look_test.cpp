// How a pressed bubble reads on the real game's toys, drawn at phone size in
// a real window: every built-in toy is opened from the menu, every other
// bubble of each colour row is pressed through the pointer, and the pressed
// and the raised bubbles of the same colour are compared in the read-back
// pixels, on the front and, after the flip, on the back.
//
// Figures, per colour row: the mean and spread of relative luminance (linear
// sRGB, Rec. 709 weights) over each bubble's disc; the Weber contrast of the
// pressed bubbles' mean against the raised ones' (negative: darker); and the
// disc's tilt, its light-side half's mean minus its far half's, over the
// disc's mean (a dome is lit toward the key light, a hollow away from it).
// The run prints them (CTest's `window` runs it too):
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x1024x24" build/test_window --gtest_filter='*RealToyWindow*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "backends/sdl/WindowDriver.h"
#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/BoxCollider.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Outline.h"
#include "engine/scene/UI.h"
#include "game/shell/ComfortSettings.h"
#include "game/toy/PopCheck.h"
#include "support/GameWindow.h"

using namespace engine;

namespace {

// Toward the key light on the screen (y down): up and to the left, as the
// mesh shader's key direction projects.
const Vec2 kTowardLight = glm::normalize(Vec2(-0.419f, -0.738f));

float linear(uint8_t c) {
  float v = c / 255.0f;
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

struct Disc {
  float mean = 0, spread = 0, tilt = 0;
  Vec3 colour{0.0f};  // mean sRGB, for the hue
};

struct Shot {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;

  // Relative luminance over the disc, inside the bubble's ring.
  Disc disc(Vec2 centre, float radius) const {
    Disc d;
    double sum = 0, sum2 = 0, lightSum = 0, farSum = 0;
    int n = 0, lightN = 0, farN = 0;
    Vec3 colour(0.0f);
    for (int y = int(centre.y - radius); y <= int(centre.y + radius); ++y)
      for (int x = int(centre.x - radius); x <= int(centre.x + radius); ++x) {
        Vec2 off = Vec2(float(x), float(y)) - centre;
        if (x < 0 || y < 0 || x >= w || y >= h || glm::length(off) > radius) continue;
        const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
        float lum = 0.2126f * linear(p[0]) + 0.7152f * linear(p[1]) + 0.0722f * linear(p[2]);
        sum += lum;
        sum2 += double(lum) * lum;
        colour += Vec3(p[0], p[1], p[2]) / 255.0f;
        ++n;
        float along = glm::dot(off, kTowardLight) / radius;
        if (along > 0.2f) lightSum += lum, ++lightN;
        if (along < -0.2f) farSum += lum, ++farN;
      }
    if (n == 0) return d;
    d.mean = float(sum / n);
    d.spread = float(std::sqrt(std::max(0.0, sum2 / n - double(d.mean) * d.mean)));
    d.colour = colour / float(n);
    if (lightN && farN && d.mean > 0) d.tilt = float((lightSum / lightN - farSum / farN) / d.mean);
    return d;
  }
};

float hueOf(Vec3 c) {
  float mx = std::max(c.r, std::max(c.g, c.b)), mn = std::min(c.r, std::min(c.g, c.b)), d = mx - mn;
  if (d < 1e-4f) return 0;
  float h = mx == c.r ? std::fmod((c.g - c.b) / d + 6.0f, 6.0f) : mx == c.g ? (c.b - c.r) / d + 2 : (c.r - c.g) / d + 4;
  return h * 60.0f;
}

float hueDistance(float a, float b) {
  float d = std::fabs(a - b);
  return std::min(d, 360.0f - d);
}

struct RowLook {
  int row = 0;
  Disc raised, pressed;  // averaged over the row's bubbles of each kind
  float weber() const { return (pressed.mean - raised.mean) / raised.mean; }
};

class RealToyWindow : public ::testing::TestWithParam<int>, protected testing_support::GameWindow {
 protected:
  void SetUp() override { ASSERT_TRUE(openIntoMenu()); }
  void TearDown() override {
    if (const char* dir = std::getenv("POPIT_TEST_SHOTS"); dir && driver) {
      std::string name = "RealToy" + std::to_string(GetParam()) + ".png";
      if (auto shot = driver->screenshot(engine, std::string(dir) + "/" + name); !shot) ADD_FAILURE() << shot.error();
    }
    driver.reset();
  }
  Shot read() {
    Shot s;
    EXPECT_TRUE(driver->readPixels(engine, s.rgba, s.w, s.h));
    return s;
  }
  Vec2 screenOf(Vec3 world) {
    Vec2 p(0.0f);
    EXPECT_TRUE(Camera::main()->worldToScreen(world, engine.screenSize(), p));
    return p;
  }
  Vec2 colliderCentre(const game::PopCheck& b) {
    return b.object().get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center();
  }

  // Presses every other bubble of each row through the pointer.
  void pressEveryOther(const std::vector<game::PopCheck*>& bubbles, const content::ToyShape& shape) {
    std::map<int, int> seen;
    for (size_t i = 0; i < bubbles.size(); ++i)
      if (seen[shape.rowOf[i]]++ % 2 == 0) tapAt(colliderCentre(*bubbles[i]));
    frames(2);
  }

  // The looks of each row with both kinds showing, on the side the toy shows.
  std::vector<RowLook> measure(const std::vector<game::PopCheck*>& bubbles, const content::ToyShape& shape, bool back) {
    Shot shot = read();
    std::map<int, std::vector<Disc>> raised, pressed;
    for (size_t i = 0; i < bubbles.size(); ++i) {
      const game::PopCheck& b = *bubbles[i];
      // The face the camera sees: the front's parts, or the back's after the flip.
      auto face = back ? b.BackPop : b.FrontPop;
      if (!face.get()) {
        ADD_FAILURE() << "bubble " << i << " has no face";
        return {};
      }
      const Transform& t = face.get()->object().transform;
      Vec2 c = screenOf(t.position());
      float radius = glm::length(screenOf(t.transformPoint({shape.bubbleRadius, 0, 0})) - c);
      bool isPressed = back ? !b.isFrontPopped : b.isFrontPopped;
      // Inside the ring's inner foot, which is not the bubble's.
      (isPressed ? pressed : raised)[shape.rowOf[i]].push_back(shot.disc(c, radius * 0.85f));
    }
    auto average = [](const std::vector<Disc>& ds) {
      Disc a;
      for (auto& d : ds) {
        a.mean += d.mean / ds.size();
        a.spread += d.spread / ds.size();
        a.tilt += d.tilt / ds.size();
        a.colour += d.colour / float(ds.size());
      }
      return a;
    };
    std::vector<RowLook> rows;
    for (auto& [row, ds] : raised)
      if (pressed.count(row)) rows.push_back({row, average(ds), average(pressed[row])});
    return rows;
  }

  void report(const std::string& side, const std::vector<RowLook>& rows, const content::ToyShape& shape) {
    for (auto& r : rows)
      std::printf(
          "%-8s %-5s row %d  raised Y %.3f (sd %.3f, tilt %+.2f)  pressed Y %.3f (sd %.3f, tilt %+.2f)  "
          "Weber %+.2f  Michelson %.2f  hue %.0f / %.0f\n",
          shape.name.c_str(), side.c_str(), r.row, r.raised.mean, r.raised.spread, r.raised.tilt, r.pressed.mean,
          r.pressed.spread, r.pressed.tilt, r.weber(),
          (r.raised.mean - r.pressed.mean) / (r.raised.mean + r.pressed.mean), hueOf(r.raised.colour),
          hueOf(r.pressed.colour));
  }

  void expectDimples(const std::string& side, const std::vector<RowLook>& rows) {
    ASSERT_FALSE(rows.empty());
    for (auto& r : rows) {
      SCOPED_TRACE(side + " row " + std::to_string(r.row));
      // Clearly darker inside than the raised dome of the same colour (a
      // flat dish reads about 0; the hollow about -0.2 to -0.3).
      EXPECT_LT(r.weber(), -0.15f);
      // Lit toward the light when raised, away from it when pressed.
      EXPECT_GT(r.raised.tilt, 0.02f);
      EXPECT_LT(r.pressed.tilt, -0.2f);
      // Still the same colour.
      EXPECT_LT(hueDistance(hueOf(r.raised.colour), hueOf(r.pressed.colour)), 15.0f);
    }
  }
};

TEST_P(RealToyWindow, APressedBubbleReadsAsAHollowFrontAndBack) {
  const auto& shape = content::toyShapes()[size_t(GetParam())];
  tap("Canvas/Menu/Toys/Grid/Toy" + std::to_string(GetParam()));
  frames(20);
  Object* area = engine.find("Canvas/Gameplay/ModelsArea");
  ASSERT_TRUE(area);
  std::vector<game::PopCheck*> bubbles;
  area->getInChildren(bubbles);
  ASSERT_EQ(bubbles.size(), shape.bubbles.size());

  pressEveryOther(bubbles, shape);
  auto front = measure(bubbles, shape, false);
  report("front", front, shape);
  expectDimples("front", front);

  // The rest flips the toy; its back then shows every bubble raised.
  for (auto* b : bubbles)
    if (!b->isFrontPopped) tapAt(colliderCentre(*b));
  frames(80);
  pressEveryOther(bubbles, shape);
  auto back = measure(bubbles, shape, true);
  report("back", back, shape);
  expectDimples("back", back);
}

INSTANTIATE_TEST_SUITE_P(BuiltInToys, RealToyWindow, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return content::toyShapes()[size_t(info.param)].name; });

// Every built-in toy's bubbles stand out from its tray, as drawn: the mean
// relative luminance over each bubble's disc, raised and pressed, front and
// back, against the tray's, by the contrast ratio (L1 + 0.05) / (L2 + 0.05).
// The tray is read on its flat face between the bubbles.
class ToyContrastWindow : public RealToyWindow {
 protected:
  // The menu's grid scrolled until the toy's card is in view, then tapped.
  void openToy(int index) {
    const std::string card = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(index);
    Object* view = engine.find("Canvas/Menu/Toys");
    ASSERT_TRUE(view && engine.find(card));
    for (int tries = 0; tries < 20; ++tries) {
      Rect v = uiScreenRect(engine, *view), c = uiScreenRect(engine, *engine.find(card));
      if (c.y >= v.y && c.y + c.h <= v.y + v.h) break;
      const float way = c.y + c.h > v.y + v.h ? -1.0f : 1.0f;
      const Vec2 from = v.center() - Vec2(0, 0.3f * way * v.h);
      engine.pointer().moveTo(from);
      engine.pointer().press();
      frames(1);
      for (int i = 1; i <= 10; ++i) {
        engine.pointer().moveTo(from + Vec2(0, way * 0.6f * v.h * float(i) / 10.0f));
        frames(1);
      }
      engine.pointer().release();
      frames(30);  // the grid settles
    }
    tap(card);
    frames(10);
  }

  // The tray's luminance: small discs on the flat face, clear of every
  // bubble's ring and of the tray's rounded edge.
  float trayLuminance(const Shot& shot, const std::vector<game::PopCheck*>& bubbles, const content::ToyShape& shape) {
    const float keep = shape.bubbleRadius + content::kRingReach + 10.0f;
    const float edge = 0.5f * content::kTrayThickness + 14.0f;
    const Transform& toy = bubbles[0]->object().parent()->transform;
    std::vector<float> found;
    for (Vec2 b : shape.bubbles)
      for (int k = 0; k < 8; ++k) {
        const float a = float(k) * 0.785398f;
        const Vec2 q = b + (keep + 6.0f) * Vec2(std::cos(a), std::sin(a));
        bool clear = contains(shape.outline, q) && distanceToEdge(shape.outline, q) >= edge;
        for (Vec2 o : shape.bubbles) clear = clear && glm::length(o - q) >= keep;
        if (!clear) continue;
        const Vec2 c = screenOf(toy.transformPoint({q.x, q.y, 0}));
        found.push_back(shot.disc(c, 3.0f).mean);
      }
    if (found.empty()) return -1.0f;
    std::sort(found.begin(), found.end());
    return found[found.size() / 2];
  }

  void expectContrast(const std::string& side, const std::vector<game::PopCheck*>& bubbles,
                      const content::ToyShape& shape, bool back) {
    const Shot shot = read();
    const float tray = trayLuminance(shot, bubbles, shape);
    ASSERT_GE(tray, 0.0f) << "no flat tray between the bubbles of " << shape.name;
    float worst = 100.0f;
    for (size_t i = 0; i < bubbles.size(); ++i) {
      const game::PopCheck& b = *bubbles[i];
      auto face = back ? b.BackPop : b.FrontPop;
      ASSERT_TRUE(face.get());
      const Transform& t = face.get()->object().transform;
      const Vec2 c = screenOf(t.position());
      const float radius = glm::length(screenOf(t.transformPoint({shape.bubbleRadius, 0, 0})) - c);
      const float lum = shot.disc(c, radius * 0.85f).mean;
      const float ratio = (std::max(lum, tray) + 0.05f) / (std::min(lum, tray) + 0.05f);
      worst = std::min(worst, ratio);
      EXPECT_GE(ratio, 3.0f) << shape.name << " " << side << " bubble " << i << " (row " << shape.rowOf[i] << ", "
                             << ((back ? !b.isFrontPopped : b.isFrontPopped) ? "pressed" : "raised") << "): Y " << lum
                             << " on a tray of Y " << tray;
    }
    std::printf("%-10s %-5s tray Y %.3f  least bubble contrast %.2f\n", shape.name.c_str(), side.c_str(), tray, worst);
  }
};

// All the toys in one window and one game, one after another from the menu;
// in their own colours (0) and in the colour-safe look (1).
TEST_P(ToyContrastWindow, EveryBubbleStandsOutFromItsTrayFrontAndBackRaisedAndPressed) {
  if (GetParam() == 1) {
    ASSERT_TRUE(game::ComfortSettings::Instance.get());
    game::ComfortSettings::Instance->SetSafeColours(true);
  }
  for (size_t t = 0; t < content::toyShapes().size(); ++t) {
    const auto& shape = content::toyShapes()[t];
    SCOPED_TRACE(shape.name);
    openToy(int(t));
    Object* area = engine.find("Canvas/Gameplay/ModelsArea");
    ASSERT_TRUE(area);
    std::vector<game::PopCheck*> bubbles;
    area->getInChildren(bubbles);
    ASSERT_EQ(bubbles.size(), shape.bubbles.size());
    // Only the look is measured here (the taps are the other test's): the
    // bubbles are pressed through the toy's own calls, a frame for them all.
    for (size_t i = 0; i < bubbles.size(); i += 2) bubbles[i]->PopCheckingFront();
    frames(2);
    expectContrast("front", bubbles, shape, false);
    for (size_t i = 1; i < bubbles.size(); i += 2) bubbles[i]->PopCheckingFront();
    frames(70);  // the flip, and the second it holds presses back
    for (size_t i = 0; i < bubbles.size(); i += 2) bubbles[i]->PopCheckingBack();
    frames(2);
    expectContrast("back", bubbles, shape, true);
    tap("Canvas/Gameplay/TopBar/HomeButton");
    if (Object* rate = engine.find("Canvas/RataUsPanel"); rate && rate->activeInHierarchy())
      tap("Canvas/RataUsPanel/Card/Later");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    frames(5);
    ASSERT_TRUE(engine.find("Canvas/Menu")->activeSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryToy, ToyContrastWindow, ::testing::Values(0, 1),
                         [](const auto& p) { return p.param == 1 ? "AllColourSafe" : "All"; });

}  // namespace
