// The rate and more-apps links: what address reaches the device's handler,
// where the values come from, and the one copy that survives scene loads.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Config.h"
#include "game/services/CorvanMonetization.h"
#include "game/shell/GameSettings.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

using namespace game;

using namespace engine;

namespace {

// The scene is registered but not opened in SetUp, so each test can still change the settings or
// load a file before the component is created from them.
struct StoreLinks : ::testing::Test {
  Runtime engine;
  // Initialised from engine, so it must stay declared after it.
  testing_support::RecordingUrlOpener& urls = testing_support::installRecordingUrls(engine.services());

  void SetUp() override {
    engine.services().appIdentifier = "org.example.popit";
    game::settings(engine).store.details_url = "https://store.example/store/apps/details?id=";
    game::settings(engine).store.more_apps_link_android = "https://store.example/store/apps/developer?id=Some+Maker";
    engine.registerScene("Game", [](Scene& s) { s.addRoot("Monetization").add<CorvanMonetization>(); });
  }
  std::vector<std::string>& opened() { return urls.opened; }
  CorvanMonetization& links() { return *CorvanMonetization::instance; }
};

// The address is three pieces joined as they are: the details page ending in "id=", then
// com.maker.popit, then "&hl=en". A separator added to any of them would show up in this
// comparison.
TEST_F(StoreLinks, RateLinkIsDetailsPagePackageAndLanguageWithNothingBetween) {
  game::settings(engine).store.android_package_name = "com.maker.popit";
  engine.openScene("Game");
  links().RateUs();
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], "https://store.example/store/apps/details?id=com.maker.popit&hl=en");
}

// Opening the scene leaves the empty name empty; it is the first RateUs that writes the running
// app's identifier into the field. From then on the field is no longer empty, so the second call
// reuses it.
TEST_F(StoreLinks, EmptyPackageNameIsFilledFromTheRunningAppOnceForTheRun) {
  engine.openScene("Game");
  EXPECT_EQ(links().Android_Package_Name, "");
  links().RateUs();
  EXPECT_EQ(links().Android_Package_Name, "org.example.popit");
  // Filled once: a later change of the identifier does not reach the link.
  engine.services().appIdentifier = "org.example.other";
  links().RateUs();
  ASSERT_EQ(opened().size(), 2u);
  EXPECT_EQ(opened()[0], "https://store.example/store/apps/details?id=org.example.popit&hl=en");
  EXPECT_EQ(opened()[1], opened()[0]);
}

// Unlike the rate link, this one gets no package name and no language added.
TEST_F(StoreLinks, MoreAppsOpensTheDeveloperPageUnchanged) {
  engine.openScene("Game");
  links().MoreApps();
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], "https://store.example/store/apps/developer?id=Some+Maker");
}

// The file is read into the settings SetUp has already filled, and its values replace those: the
// opened links begin with shop.example, not store.example.
TEST_F(StoreLinks, ValuesComeFromTheSettingsFile) {
  testing_support::TempDir dir;
  auto file = dir.write("popit.toml", R"([store]
details_url = "https://shop.example/store/apps/details?id="
android_package_name = "com.from.file"
ios_app_id = "123456"
more_apps_link_android = "https://shop.example/store/apps/developer?id=File+Maker"
more_apps_link_ios = "https://apps.example/developer/id9"
title = "Pop it with me"
description = "Bubbles to press"
)");
  // Has to come before openScene, since the component's fields are compared with the file's values
  // straight after the scene opens.
  auto loaded = loadSettings(file, game::settings(engine));
  ASSERT_TRUE(loaded) << loaded.error();
  engine.openScene("Game");
  EXPECT_EQ(links().iOS_App_Id, "123456");
  EXPECT_EQ(links().More_Apps_Link_iOS, "https://apps.example/developer/id9");
  EXPECT_EQ(links().Title, "Pop it with me");
  EXPECT_EQ(links().Description, "Bubbles to press");
  links().RateUs();
  links().MoreApps();
  EXPECT_EQ(opened(), (std::vector<std::string>{"https://shop.example/store/apps/details?id=com.from.file&hl=en",
                                                "https://shop.example/store/apps/developer?id=File+Maker"}));
}

// Uses plain default settings, without the fixture's values. The default details page must end in
// "id=" because the package name is appended directly to it.
TEST(StoreLinkDefaults, PointAtTheAndroidStorePages) {
  game::GameSettings s;
  EXPECT_EQ(s.store.android_package_name, "");
  EXPECT_TRUE(s.store.details_url.ends_with("/store/apps/details?id=")) << s.store.details_url;
  EXPECT_NE(s.store.more_apps_link_android.find("/store/apps/developer?id="), std::string::npos);
}

// Loading the scene builds a second component while the first is still alive. The first must
// remain the instance, with its fields as they were, and the second must be gone after two frames.
TEST_F(StoreLinks, LoadingTheSceneAgainLeavesTheFirstCopyAlone) {
  engine.openScene("Game");
  CorvanMonetization* first = CorvanMonetization::instance.get();
  // A marker the settings do not contain: a freshly made component would have an empty name here,
  // so finding it later proves that this object's state was kept.
  first->Android_Package_Name = "kept.value";
  engine.loadScene("Game");
  engine.frame(1.0f / 60);  // the load replaces the scene
  engine.frame(1.0f / 60);  // the new copy's object goes at the end of a frame
  // Gathers the components under all roots, not only those of the new scene, so a copy left behind
  // anywhere makes the count differ from one.
  std::vector<CorvanMonetization*> alive;
  for (auto* root : engine.allRoots()) root->getInChildren(alive);
  ASSERT_EQ(alive.size(), 1u);
  EXPECT_EQ(alive[0], first);
  EXPECT_EQ(CorvanMonetization::instance.get(), first);
  EXPECT_EQ(first->Android_Package_Name, "kept.value");
}

}  // namespace
