// The game's main paths on the real "Game" scene, driven only as a player
// drives it: taps on what is shown and a held finger over the bubbles. An
// adventure won, shortened and lost; the sound button's click; the sound
// switch and a saved toy kept across a restart on one data folder; rate,
// more apps and share reaching the device.
#include <gtest/gtest.h>

#include <string>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/device/IntentBridge.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "engine/store/Config.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/GameSettings.h"
#include "game/shell/SoundHandler.h"
#include "game/shell/UIHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/PopCountHandler.h"
#include "support/RealGame.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;

namespace {

constexpr float kFrame = RealGame::kFrame;

// A held finger over every bubble of the side facing the player, one frame
// on each, then lifted. Where each bubble is comes from its collider as the
// camera sees it now, so this works on either side. The toy is held by a
// ref: one destroyed under the presses fails the test instead of crashing it.
void pressEveryBubble(RealGame& g, const Ref<AllPopChecker>& toy) {
  ASSERT_TRUE(toy) << "the toy is gone";
  const auto pops = toy->AllPops;
  for (auto& pop : pops) {
    ASSERT_TRUE(toy) << "the toy was destroyed while its bubbles were pressed";
    ASSERT_TRUE(pop) << "a bubble was destroyed while the toy's bubbles were pressed";
    auto* col = pop->object().get<BoxCollider>();
    ASSERT_NE(col, nullptr);
    g.engine.pointer().moveTo(col->screenRect(*Camera::main(), g.engine.screenSize()).center());
    g.engine.pointer().press();
    g.engine.frame(kFrame);
  }
  g.engine.pointer().release();
  g.engine.frame(kFrame);
}

std::string textAt(RealGame& g, const std::string& path) {
  auto* t = g.at(path).get<Text>();
  return t ? t->text : "(no text at " + path + ")";
}

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

// Level 1 won on both sides, level 2 starting with one second less on
// another toy, then its clock running out to the summary.
TEST(PlayPaths, AdventureLevelWonThenTheClockRunsOut) {
  RealGame g;
  g.toMenu();
  g.tap("Canvas/Menu/Adventure");
  auto* adv = AdventureGameHandler::Instance.get();
  ASSERT_NE(adv, nullptr);
  ASSERT_TRUE(g.at("Canvas/Gameplay/AdventureOverlay").activeInHierarchy());
  EXPECT_EQ(textAt(g, "Canvas/Gameplay/AdventureOverlay/Clock/Level"), "Level 1");
  EXPECT_TRUE(startsWith(textAt(g, "Canvas/Gameplay/AdventureOverlay/Clock/Timer"), "29:"));

  Ref<AllPopChecker> first = adv->current_pop_parent;
  ASSERT_TRUE(first);
  const std::string firstName = first->object().name;
  const int bubbles = int(first->AllPops.size());
  pressEveryBubble(g, first);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(adv->TotalPops, bubbles);
  g.frames(int(1.2f / kFrame));  // the flip, and the second it blocks presses
  ASSERT_TRUE(first) << "the toy went before its back side was played";
  ASSERT_TRUE(first->isAtBackSide);
  auto& audio = static_cast<RecordingAudio&>(g.engine.audio());
  const size_t heardBefore = audio.played.size();
  pressEveryBubble(g, first);
  ASSERT_FALSE(HasFatalFailure());
  g.frames(1);

  // The level won is marked by a chime and a "Level 2" that grows for a
  // moment, while the new clock already runs.
  const std::string overlay = "Canvas/Gameplay/AdventureOverlay/";
  int chimes = 0;
  for (size_t i = heardBefore; i < audio.played.size(); ++i)
    chimes += audio.played[i].clip == "Level Up" && audio.played[i].source == "Handlers/SoundHandler/Jingles";
  EXPECT_EQ(chimes, 1);
  ASSERT_TRUE(g.at(overlay + "LevelUp").activeInHierarchy());
  EXPECT_EQ(textAt(g, overlay + "LevelUp"), "Level 2");
  const float grownFrom = g.at(overlay + "LevelUp").get<Text>()->fontSize;
  g.frames(int(0.3f / kFrame));
  EXPECT_GT(g.at(overlay + "LevelUp").get<Text>()->fontSize, grownFrom);
  EXPECT_LT(adv->runningTime, 29.0f - 0.25f);
  g.frames(int(0.6f / kFrame));
  EXPECT_FALSE(g.at(overlay + "LevelUp").activeSelf());

  // The next level: a new toy, never the one just won, and a full level
  // time one second shorter.
  EXPECT_EQ(textAt(g, "Canvas/Gameplay/AdventureOverlay/Clock/Level"), "Level 2");
  EXPECT_TRUE(startsWith(textAt(g, "Canvas/Gameplay/AdventureOverlay/Clock/Timer"), "28:"))
      << textAt(g, "Canvas/Gameplay/AdventureOverlay/Clock/Timer");
  EXPECT_FLOAT_EQ(adv->LevelTime, 29.0f);
  Object& area = g.at("Canvas/Gameplay/ModelsArea");
  ASSERT_EQ(area.children().size(), 1u);
  Ref<AllPopChecker> second = adv->current_pop_parent;
  ASSERT_TRUE(second);
  EXPECT_NE(second->object().name, firstName);
  EXPECT_TRUE(second->isPopAllowed);
  EXPECT_FALSE(g.at("Canvas/Gameplay/GameOverPanel").activeSelf());

  // Level 2 runs out untouched; the clock turns red in its last five seconds.
  const Vec4 calm = g.at(overlay + "Clock/Timer").get<Text>()->color;
  g.frames(int(23.0f / kFrame));
  EXPECT_GT(adv->runningTime, 5.0f);
  EXPECT_EQ(g.at(overlay + "Clock/Timer").get<Text>()->color, calm);
  g.frames(int(1.0f / kFrame));
  EXPECT_LT(adv->runningTime, 5.0f);
  const Vec4 hurry = g.at(overlay + "Clock/Timer").get<Text>()->color;
  EXPECT_GT(hurry.x, 0.6f);
  EXPECT_LT(hurry.y, 0.2f);
  g.frames(int(4.5f / kFrame) - int(1.0f / kFrame));
  EXPECT_FALSE(g.at("Canvas/Gameplay/GameOverPanel").activeSelf());
  g.frames(int(1.0f / kFrame));
  ASSERT_TRUE(g.at("Canvas/Gameplay/GameOverPanel").activeInHierarchy());
  const std::string card = "Canvas/Gameplay/GameOverPanel/Card/";
  EXPECT_EQ(textAt(g, card + "Level/Value"), "2");
  EXPECT_EQ(textAt(g, card + "Bubbles/Value"), std::to_string(2 * bubbles));
  // Level 1's time used plus all of level 2's 29 s (and the frame that went below 0).
  EXPECT_GT(adv->timeConsumed, 29.0f);
  EXPECT_LT(adv->timeConsumed, 29.0f + 3.0f + float(2 * bubbles) * kFrame);
  EXPECT_EQ(textAt(g, card + "Average/Value"), AdventureGameHandler::AverageText(2 * bubbles, adv->timeConsumed));
  // e.g. 32 actions over 31.4 s read 1.02: two decimals, never a bare number.
  const std::string average = textAt(g, card + "Average/Value");
  ASSERT_GE(average.size(), 4u);
  EXPECT_EQ(average[average.size() - 3], '.');

  // The toy stays on screen and takes no more presses.
  pressEveryBubble(g, second);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(adv->TotalPops, 2 * bubbles);
  EXPECT_EQ(textAt(g, card + "Bubbles/Value"), std::to_string(2 * bubbles));

  // Home hands the game's actions over and leaves for the menu.
  EXPECT_EQ(PopCountHandler::popCount, 2 * bubbles);
  g.tap(card + "GoHome");
  g.frames(2);
  EXPECT_TRUE(g.at("Canvas/Menu").activeSelf());
  EXPECT_FALSE(g.at("Canvas/Gameplay").activeSelf());
  EXPECT_EQ(PopCountHandler::popCount, 0);
  EXPECT_EQ(area.children().size(), 0u);
}

// The play screen's sound button clicks as the buttons around it do: one
// click on the button source for each press, whichever way it switches;
// switched back on, the click is heard.
TEST(PlayPaths, TheSoundButtonClicksLikeTheOtherButtons) {
  RealGame g;
  g.toMenu();
  g.tap("Canvas/Menu/Toys/Grid/Toy0");
  auto& audio = static_cast<RecordingAudio&>(g.engine.audio());
  auto clicksOf = [&](const std::string& path) {
    const size_t from = audio.played.size();
    g.tap(path);
    int n = 0;
    for (size_t i = from; i < audio.played.size(); ++i)
      n += audio.played[i].clip == "Click" && audio.played[i].source == "Handlers/SoundHandler/Buttons";
    return n;
  };
  EXPECT_EQ(clicksOf("Canvas/Gameplay/RotationButton360"), 1);
  ASSERT_TRUE(SoundHandler::isSoundOn());
  EXPECT_EQ(clicksOf("Canvas/Gameplay/TopBar/SoundButton"), 1) << "switching off";
  EXPECT_FALSE(SoundHandler::isSoundOn());
  EXPECT_EQ(clicksOf("Canvas/Gameplay/TopBar/SoundButton"), 1) << "switching on";
  EXPECT_TRUE(SoundHandler::isSoundOn());
  EXPECT_FALSE(SoundHandler::Instance->BtnSource->mute());
}

// The real store, on a data folder that outlives each run.
struct Restarts : ::testing::Test {
  testing_support::TempDir dir;
  std::function<void(Engine&)> onDisk() {
    return [this](Engine& e) { e.setPrefs(openSqlitePrefs(prefsFile(dir.path()))); };
  }
  static bool soundButtonShows(RealGame& g, bool on) {
    auto* ui = UIHandler::Instance.get();
    auto* icon = g.at("Canvas/Gameplay/TopBar/SoundButton/Icon").get<Image>();
    if (!ui || !icon || ui->SoundOn == ui->SoundOff) return false;
    return icon->sprite == (on ? ui->SoundOn : ui->SoundOff);
  }
  static bool sourcesMuted(bool muted) {
    auto* s = SoundHandler::Instance.get();
    if (!s) return false;
    for (auto* src : {s->BtnSource.get(), s->PopSource.get(), s->BgMusicSource.get(), s->CreatedSuccessSource.get()})
      if (!src || src->mute() != muted) return false;
    return true;
  }
  // A toy designed through the designer's steps and saved as "Plum".
  static void designAndSave(RealGame& g) {
    g.tap("Canvas/Menu/Create");
    ASSERT_TRUE(g.at("Canvas/CreatePopUI").activeSelf());
    g.tap("Canvas/CreatePopUI/Shapes/List/Grid/Hexagon/Button");
    g.tap("Canvas/CreatePopUI/Shapes/Next");
    g.tap("Canvas/CreatePopUI/Paint/Palette/Material7/Button");
    for (const char* step : {"Body", "FrontRings", "BackRings", "FrontPops", "BackPops"}) {
      for (const char* hint : {"RingGuide", "PopGuide"})
        if (g.at(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint).activeInHierarchy())
          g.tap(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint + "/Ok");
      g.tap(std::string("Canvas/CreatePopUI/Paint/") + step + "/Next");
      g.frames(45);
    }
    g.tap("Canvas/CreatePopUI/Backgrounds/Next");
    g.tap("Canvas/CreatePopUI/Sounds/Next");
    g.tap("Canvas/CreatePopUI/Name/NameField");
    g.engine.typeText("Plum");
    g.frames(1);
    g.tap("Canvas/CreatePopUI/Name/Next");
    ASSERT_TRUE(g.at("Canvas/CreatePopUI/Completed").activeSelf());
    g.tap("Canvas/CreatePopUI/Completed/GoHome");
    ASSERT_TRUE(g.at("Canvas/Menu").activeSelf());
  }
};

TEST_F(Restarts, TheSoundSwitchAndASavedToyAreKept) {
  const size_t hexagonBubbles = content::toyShapes()[1].bubbles.size();
  {
    RealGame g(onDisk());
    g.toMenu();
    // A fresh install starts with sound on.
    EXPECT_TRUE(soundButtonShows(g, true));
    EXPECT_TRUE(sourcesMuted(false));
    g.tap("Canvas/Menu/Toys/Grid/Toy0");
    g.tap("Canvas/Gameplay/TopBar/SoundButton");
    EXPECT_TRUE(soundButtonShows(g, false));
    EXPECT_TRUE(sourcesMuted(true));
    g.tap("Canvas/Gameplay/TopBar/HomeButton");
    g.tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    ASSERT_TRUE(g.at("Canvas/Menu").activeSelf());
    designAndSave(g);
    ASSERT_FALSE(HasFatalFailure());
  }
  {
    // The same folder, a new run: the switch as it was left, the toy in the gallery.
    RealGame g(onDisk());
    g.toMenu();
    EXPECT_TRUE(soundButtonShows(g, false));
    EXPECT_TRUE(sourcesMuted(true));
    g.tap("Canvas/Menu/MyToys");
    g.frames(2);
    Object& content = g.at("Canvas/Menu/Gallery/Scroll/Content");
    ASSERT_EQ(content.children().size(), 1u);
    EXPECT_EQ(textAt(g, "Canvas/Menu/Gallery/Scroll/Content/GalleryHexagon/Name"), "Plum");
    g.tap("Canvas/Menu/Gallery/Scroll/Content/GalleryHexagon");
    ASSERT_TRUE(g.at("Canvas/Gameplay").activeSelf());
    auto* toy = PopsGameHandler::Instance->current_pop_parent.get();
    ASSERT_NE(toy, nullptr);
    EXPECT_EQ(toy->AllPops.size(), hexagonBubbles);
    auto* body = toy->object().get<BodyGetter>()->Body.get();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->material, g.engine.resources().material("Materials/7"));
    // And back on, for the next run.
    EXPECT_TRUE(soundButtonShows(g, false));
    g.tap("Canvas/Gameplay/TopBar/SoundButton");
    EXPECT_TRUE(soundButtonShows(g, true));
  }
  {
    RealGame g(onDisk());
    g.toMenu();
    EXPECT_TRUE(soundButtonShows(g, true));
    EXPECT_TRUE(sourcesMuted(false));
  }
}

// The welcome card links to the licences where the platform has a page of
// them (the browser's notices.html), and shows no link where it has none.
TEST(PlayPaths, TheWelcomeCardLinksToTheNoticesWhereThereAreSome) {
  struct NoticesOpener : testing_support::RecordingUrlOpener {
    std::string address;
    std::string noticesAddress() const override { return address; }
  };
  for (std::string address : {"https://game.example/play/notices.html", ""}) {
    NoticesOpener* urls = nullptr;
    RealGame g([&](Engine& e) {
      auto opener = std::make_unique<NoticesOpener>();
      opener->address = address;
      urls = opener.get();
      e.services().setUrls(std::move(opener));
    });
    g.frames(100);
    g.tap("Canvas/LoadingArea/LoadingFinishButton");
    ASSERT_TRUE(g.at("Canvas/WelcomePanel").activeSelf());
    Object* link = g.engine.find("Canvas/WelcomePanel/Card/Notices");
    ASSERT_EQ(link != nullptr, !address.empty()) << address;
    if (!link) continue;
    g.tap("Canvas/WelcomePanel/Card/Notices");
    EXPECT_EQ(urls->opened, std::vector<std::string>{address});
    EXPECT_TRUE(g.at("Canvas/WelcomePanel").activeSelf());  // the card stays for the player's return
  }
}

// Every store and share control of the real scene goes out through the
// device services.
TEST(PlayPaths, RateMoreAppsAndShareReachTheDevice) {
  testing_support::RecordingUrlOpener* urls = nullptr;
  IntentBridge* bridge = nullptr;
  RealGame g([&](Engine& e) {
    game::settings(e).store.title = "Pop It!";
    game::settings(e).store.description = "Pop with me";
    urls = &testing_support::installRecordingUrls(e.services());
    bridge = &testing_support::installIntentBridge(e.services());
  });
  g.toMenu();
  const game::GameSettings::Store& store = game::settings(g.engine).store;
  ASSERT_TRUE(store.android_package_name.empty());  // the running app's identifier fills it at the first rate
  const std::string app = g.engine.services().appIdentifier;

  auto sharedText = [&]() -> std::string {
    if (bridge->started.empty()) return "(nothing started)";
    const Intent& chooser = bridge->started.back();
    EXPECT_EQ(chooser.action, IntentBridge::kActionChooser);
    EXPECT_EQ(chooser.chooserTitle, "Share Via");
    if (!chooser.target) return "(no intent in the chooser)";
    const Intent& send = *chooser.target;
    EXPECT_EQ(send.action, IntentBridge::kActionSend);
    EXPECT_EQ(send.type, "text/plain");
    EXPECT_EQ(send.extras.count(IntentBridge::kExtraSubject) ? send.extras.at(IntentBridge::kExtraSubject) : "",
              "Pop It!");
    return send.extras.count(IntentBridge::kExtraText) ? send.extras.at(IntentBridge::kExtraText) : "(no text)";
  };

  // Shared before any rate: the id is still empty.
  g.tap("Canvas/Menu/Share");
  ASSERT_EQ(bridge->started.size(), 1u);
  EXPECT_EQ(sharedText(), store.details_url + "&hl=en\nPop with me");

  g.tap("Canvas/Menu/Rate");
  ASSERT_EQ(urls->opened.size(), 1u);
  EXPECT_EQ(urls->opened[0], store.details_url + app + "&hl=en");

  g.tap("Canvas/Menu/MoreApps");
  ASSERT_EQ(urls->opened.size(), 2u);
  EXPECT_EQ(urls->opened[1], store.more_apps_link_android);

  // After the rate, the share carries the app.
  g.tap("Canvas/Menu/Share");
  ASSERT_EQ(bridge->started.size(), 2u);
  EXPECT_EQ(sharedText(), store.details_url + app + "&hl=en\nPop with me");

  // The rate prompt of the third relax play that goes home rates too.
  for (int play = 1; play <= 3; ++play) {
    SCOPED_TRACE(play);
    g.tap("Canvas/Menu/Toys/Grid/Toy" + std::to_string(play % 3));
    g.tap("Canvas/Gameplay/TopBar/HomeButton");
    ASSERT_TRUE(g.at("Canvas/Gameplay/StopRelaxing").activeInHierarchy());
    EXPECT_EQ(g.at("Canvas/RataUsPanel").activeSelf(), play == 3);
    if (play == 3) {
      g.tap("Canvas/RataUsPanel/Card/RateNow");
      EXPECT_FALSE(g.at("Canvas/RataUsPanel").activeSelf());
      ASSERT_EQ(urls->opened.size(), 3u);
      EXPECT_EQ(urls->opened[2], store.details_url + app + "&hl=en");
    }
    g.tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    ASSERT_TRUE(g.at("Canvas/Menu").activeSelf());
  }
}

}  // namespace
