// The start as the window draws it: the loading cover, which takes over from
// the title scene when the game scene opens, shows the title's background,
// so the screen does not jump from a soft wash to a flat colour there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/sdl/WindowDriver.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "game/shell/MainLoading.h"
#include "support/GameWindow.h"

using namespace engine;
namespace sdl = backends::sdl;

namespace {

constexpr float kDt = 1.0f / 60;

struct Shot {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  const uint8_t* at(float fx, float fy) const {
    int x = std::clamp(int(fx * w), 0, w - 1), y = std::clamp(int(fy * h), 0, h - 1);
    return &rgba[(size_t(y) * w + x) * 4];
  }
};

TEST(StartLook, TheLoadingCoverShowsTheTitlesBackground) {
  Runtime engine;
  auto opened = sdl::WindowDriver::open(engine, {});
  ASSERT_TRUE(opened) << opened.error();
  auto driver = std::move(*opened);
  content::registerGameScenes(engine);
  engine.openScene(content::kFirstScene);
  auto shoot = [&](const char* name) {
    Shot s;
    EXPECT_TRUE(driver->readPixels(engine, s.rgba, s.w, s.h));
    if (const char* dir = std::getenv("POPIT_TEST_SHOTS"))
      if (auto shot = driver->screenshot(engine, std::string(dir) + "/" + name); !shot) ADD_FAILURE() << shot.error();
    return s;
  };

  for (int i = 0; i < 3; ++i) ASSERT_TRUE(driver->step(engine, kDt));
  ASSERT_EQ(engine.scene().name(), content::kFirstScene);
  const Shot title = shoot("start_title.png");
  for (int i = 0; i < 300 && engine.scene().name() != game::MainLoading::kGameScene; ++i)
    ASSERT_TRUE(driver->step(engine, kDt));
  ASSERT_TRUE(driver->step(engine, kDt));
  Object* cover = engine.find("Canvas/LoadingArea");
  ASSERT_NE(cover, nullptr);
  ASSERT_TRUE(cover->activeInHierarchy());
  const Shot loading = shoot("start_cover.png");

  // Away from the words, the bar and the button: corners, edges, the glow.
  int worst = 0;
  for (float fy : {0.02f, 0.15f, 0.25f, 0.8f, 0.9f, 0.98f})
    for (float fx : {0.02f, 0.25f, 0.5f, 0.75f, 0.98f}) {
      const uint8_t *a = title.at(fx, fy), *b = loading.at(fx, fy);
      for (int k = 0; k < 3; ++k) {
        worst = std::max(worst, std::abs(int(a[k]) - int(b[k])));
        EXPECT_LE(std::abs(int(a[k]) - int(b[k])), 3) << "at " << fx << ", " << fy << ": title " << int(a[k])
                                                      << ", cover " << int(b[k]) << " (channel " << k << ")";
      }
    }
  RecordProperty("worst", worst);
}

// What the loading cover hides is not drawn: the menu's toys are made and
// laid out under it, but a GPU that is the CPU (a phone's browser without
// one, this test's software GL) would shade every one of them each frame
// of the bar. Once the cover is gone they are drawn.
TEST(StartLook, WhatTheLoadingCoverHidesIsNotDrawn) {
  testing_support::GameWindow w;
  auto opened = sdl::WindowDriver::open(w.engine, {});
  ASSERT_TRUE(opened) << opened.error();
  w.driver = std::move(*opened);
  content::registerGameScenes(w.engine);
  w.engine.openScene(content::kFirstScene);
  Object* toy = nullptr;
  for (int i = 0; i < 300 && !(toy && toy->activeInHierarchy()); ++i) {
    w.frames(1);
    toy = w.engine.find("Canvas/Menu/Toys/Grid/Toy0/Preview/Toy");
  }
  ASSERT_TRUE(toy && toy->activeInHierarchy()) << "the menu's first toy is made under the cover";
  ASSERT_TRUE(w.engine.find("Canvas/LoadingArea")->activeInHierarchy());
  w.frames(1);
  EXPECT_EQ(w.driver->renderStats().meshInstances, 0);
  EXPECT_GT(w.driver->renderStats().hiddenCommands, 0);

  w.frames(100);
  w.tap("Canvas/LoadingArea/LoadingFinishButton");
  w.tap("Canvas/WelcomePanel/Card/Close");
  w.driver->redrawNext();
  w.frames(1);
  EXPECT_GT(w.driver->renderStats().meshInstances, 0) << "the menu's toys, once in sight";
}

}  // namespace
