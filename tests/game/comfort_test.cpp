// The comfort settings on the real "Game" scene, set by taps on the menu's
// settings card: each value kept across restarts on one data folder, the
// volumes on the sound sources, the flip and the spin as short fades with
// reduced motion (starting from the device's wish until the player sets
// it), the designer's turn stilled by it, and the colour-safe look on the
// next toy played and on every likeness of a built-in toy.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/device/Services.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/Render.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/creation/AllCreatingPops.h"
#include "game/creation/PopCreationHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/ComfortSettings.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/BodyGetter.h"
#include "game/toy/BubbleAndPressedFrontGetter.h"
#include "support/RealGame.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;

namespace {

const std::string kCard = "Canvas/SettingsPanel/Card/";

struct Comfort : ::testing::Test {
  testing_support::TempDir dir;

  // The game on the data folder's store, on a device that does or does not
  // ask for less motion.
  std::function<void(Engine&)> onDisk(bool deviceWantsLessMotion = false) {
    return [this, deviceWantsLessMotion](Engine& e) {
      e.setPrefs(openSqlitePrefs(prefsFile(dir.path())));
      e.services().prefersReducedMotion = deviceWantsLessMotion;
    };
  }
  static std::string shown(RealGame& g, const std::string& what) {
    return g.at(kCard + what + "/Label").get<Text>()->text;
  }
  static std::string value(RealGame& g, const std::string& row) {
    return g.at(kCard + row + "Value").get<Text>()->text;
  }
  static void openCard(RealGame& g) {
    g.tap("Canvas/Menu/Settings");
    ASSERT_TRUE(g.at("Canvas/SettingsPanel").activeSelf());
  }
  // Reduced motion switched on by taps on the Settings card, back on the menu.
  static void chooseReducedMotion(RealGame& g) {
    openCard(g);
    g.tap(kCard + "MotionSwitch");
    g.tap(kCard + "Done");
  }
  // Whether a toy turned to `yaw` degrees shows at an angle between its sides.
  static bool atAnAngle(float yaw) {
    yaw = std::fmod(std::fabs(yaw), 360.0f);
    return std::fabs(yaw) > 0.5f && std::fabs(yaw - 180.0f) > 0.5f && std::fabs(yaw - 360.0f) > 0.5f;
  }
  static float volumeOf(const Ref<AudioSource>& s) { return s.get()->volume; }
  static AllPopChecker& play(RealGame& g, size_t toy = 0) {
    const std::string card = "Canvas/Menu/Toys/Grid/Toy" + std::to_string(toy);
    EXPECT_TRUE(g.scrollIntoView(card));
    g.tap(card);
    g.frames(2);
    return *PopsGameHandler::Instance->current_pop_parent.get();
  }
  static void popAll(RealGame& g, AllPopChecker& toy) {
    for (auto& pop : toy.AllPops) {
      g.engine.pointer().moveTo(
          pop->object().get<BoxCollider>()->screenRect(*Camera::main(), g.engine.screenSize()).center());
      g.engine.pointer().press();
      g.frames(1);
    }
    g.engine.pointer().release();
    g.frames(1);
  }
  // What a turn of the toy looks like, frame by frame, for `seconds`.
  struct Turn {
    bool inBetween = false;   // the toy seen at an angle between its sides
    float mostVeiled = 0;     // how far the veil hid it
    float veiledSeconds = 0;  // how long the veil was on
    bool veilOffAtEnd = true;
  };
  static Turn watch(RealGame& g, AllPopChecker& toy, float seconds) {
    Turn t;
    const Image& veil = *g.at("Canvas/Gameplay/ToyVeil").get<Image>();
    for (float s = 0; s < seconds; s += RealGame::kFrame) {
      g.frames(1);
      if (atAnAngle(toy.transform().eulerAngles().y)) t.inBetween = true;
      if (veil.enabled()) {
        t.mostVeiled = std::max(t.mostVeiled, veil.color.a);
        t.veiledSeconds += RealGame::kFrame;
      }
    }
    t.veilOffAtEnd = !veil.enabled();
    return t;
  }
};

}  // namespace

TEST_F(Comfort, EachSettingIsSetByTapsAndKeptAcrossRestarts) {
  {
    RealGame g(onDisk());
    g.toMenu();
    openCard(g);
    auto& sound = *SoundHandler::Instance.get();
    const float music = volumeOf(sound.BgMusicSource), pops = volumeOf(sound.PopSource),
                buttons = volumeOf(sound.BtnSource), jingles = volumeOf(sound.CreatedSuccessSource);
    EXPECT_EQ(shown(g, "MotionSwitch"), "Off") << "a fresh install moves";
    EXPECT_EQ(shown(g, "ColoursSwitch"), "Off");
    EXPECT_EQ(value(g, "Music"), "100%");
    EXPECT_EQ(value(g, "Effects"), "100%");

    // A switch that is on looks unlike one that is off.
    auto face = [&](const char* name) { return g.at(kCard + name).get<Image>()->color; };
    const Vec4 off = face("MotionSwitch");
    EXPECT_EQ(face("ColoursSwitch"), off);
    g.tap(kCard + "MotionSwitch");
    g.tap(kCard + "ColoursSwitch");
    EXPECT_NE(face("MotionSwitch"), off);
    EXPECT_EQ(face("ColoursSwitch"), face("MotionSwitch"));
    g.tap(kCard + "MusicQuieter");
    g.tap(kCard + "MusicQuieter");
    g.tap(kCard + "EffectsQuieter");
    EXPECT_EQ(shown(g, "MotionSwitch"), "On");
    EXPECT_EQ(shown(g, "ColoursSwitch"), "On");
    EXPECT_EQ(value(g, "Music"), "60%");
    EXPECT_EQ(value(g, "Effects"), "80%");
    // The music alone follows the music's volume; the rest the effects'.
    EXPECT_FLOAT_EQ(volumeOf(sound.BgMusicSource), music * 0.6f);
    EXPECT_FLOAT_EQ(volumeOf(sound.PopSource), pops * 0.8f);
    EXPECT_FLOAT_EQ(volumeOf(sound.BtnSource), buttons * 0.8f);
    EXPECT_FLOAT_EQ(volumeOf(sound.CreatedSuccessSource), jingles * 0.8f);
    g.tap(kCard + "Done");
    EXPECT_FALSE(g.at("Canvas/SettingsPanel").activeSelf());

    // A pop sounds at the effects' volume.
    auto& audio = static_cast<RecordingAudio&>(g.engine.audio());
    audio.played.clear();
    AllPopChecker& toy = play(g);
    popAll(g, toy);
    bool popped = false;
    for (const auto& p : audio.played)
      if (p.source.find("SoundHandler/Pops") != std::string::npos) {
        popped = true;
        EXPECT_FLOAT_EQ(p.sourceVolume, pops * 0.8f);
      }
    EXPECT_TRUE(popped);
  }
  {
    RealGame g(onDisk());
    g.toMenu();
    openCard(g);
    EXPECT_EQ(shown(g, "MotionSwitch"), "On") << "the settings as they were left";
    EXPECT_EQ(shown(g, "ColoursSwitch"), "On");
    EXPECT_EQ(value(g, "Music"), "60%");
    EXPECT_EQ(value(g, "Effects"), "80%");
    auto& sound = *SoundHandler::Instance.get();
    const float music60 = volumeOf(sound.BgMusicSource);
    // Louder stops at 100%, quieter at 0%.
    for (int i = 0; i < 4; ++i) g.tap(kCard + "MusicLouder");
    for (int i = 0; i < 6; ++i) g.tap(kCard + "EffectsQuieter");
    EXPECT_EQ(value(g, "Music"), "100%");
    EXPECT_EQ(value(g, "Effects"), "0%");
    EXPECT_FLOAT_EQ(volumeOf(sound.BgMusicSource), music60 / 0.6f);
    EXPECT_EQ(volumeOf(sound.PopSource), 0.0f);
    g.tap(kCard + "MotionSwitch");
    g.tap(kCard + "ColoursSwitch");
  }
  {
    RealGame g(onDisk());
    g.toMenu();
    openCard(g);
    EXPECT_EQ(shown(g, "MotionSwitch"), "Off");
    EXPECT_EQ(shown(g, "ColoursSwitch"), "Off");
    EXPECT_EQ(value(g, "Music"), "100%");
    EXPECT_EQ(value(g, "Effects"), "0%");
  }
}

// Volumes the store holds outside 0..100 read as the nearest end, said in the log.
TEST_F(Comfort, StoredVolumesOutsideTheRangeReadAsItsEnds) {
  struct Case {
    int32_t stored;
    const char* shown;
  } cases[] = {{-40, "0%"}, {250, "100%"}, {40, "40%"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    RealGame g([&](Engine& e) { e.prefs().setInt("MUSIC_VOLUME_", c.stored); });
    g.toMenu();
    bool said = false;
    for (const auto& line : g.engine.log().takeNew())
      said = said || line.find("stored music volume " + std::to_string(c.stored)) != std::string::npos;
    EXPECT_EQ(said, c.stored < 0 || c.stored > 100);
    openCard(g);
    EXPECT_EQ(value(g, "Music"), c.shown);
  }
}

// With reduced motion the flip is a fade: the toy never shows at an angle,
// the veil hides it for a moment and is gone, and presses still come back
// after the same second. Without it, the toy turns and no veil shows.
TEST_F(Comfort, ReducedMotionTurnsTheFlipAndTheSpinIntoShortFades) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    RealGame g;
    g.toMenu();
    if (reduced) chooseReducedMotion(g);
    AllPopChecker& toy = play(g);
    popAll(g, toy);
    EXPECT_TRUE(toy.isAtBackSide);
    EXPECT_FALSE(toy.isPopAllowed);
    Turn flip = watch(g, toy, 0.5f);
    EXPECT_EQ(flip.inBetween, !reduced);
    EXPECT_TRUE(flip.veilOffAtEnd);
    if (reduced) {
      EXPECT_GT(flip.mostVeiled, 0.9f) << "the toy fades out before it shows its other side";
      EXPECT_LE(flip.veiledSeconds, 0.4f) << "a short fade";
    } else {
      EXPECT_EQ(flip.veiledSeconds, 0.0f);
    }
    EXPECT_FALSE(toy.isPopAllowed) << "presses wait the flip's second either way";
    g.frames(40);
    EXPECT_TRUE(toy.isPopAllowed);
    EXPECT_NEAR(toy.transform().eulerAngles().y, 0.0f, 0.5f) << "the back faces the player";

    // The spin: on and off again, ending on the side that faced the player.
    g.tap("Canvas/Gameplay/RotationButton360");
    Turn spin = watch(g, toy, 1.0f);
    EXPECT_EQ(spin.inBetween, !reduced);
    EXPECT_FALSE(toy.isPopAllowed);
    if (reduced) {
      EXPECT_NEAR(toy.transform().eulerAngles().y, 180.0f, 0.5f) << "the other side shown";
      EXPECT_LE(spin.veiledSeconds, 0.4f);
    }
    g.tap("Canvas/Gameplay/RotationButton360");
    Turn back = watch(g, toy, 3.0f);
    EXPECT_TRUE(back.veilOffAtEnd);
    EXPECT_TRUE(toy.isPopAllowed);
    EXPECT_NEAR(toy.transform().eulerAngles().y, 0.0f, 0.5f);
    EXPECT_TRUE(toy.isAtBackSide);
  }
}

// In the browser the setting starts as the device asks, until the player sets it.
TEST_F(Comfort, TheDevicesWishForLessMotionHoldsUntilThePlayerChooses) {
  {
    RealGame g(onDisk(true));
    g.toMenu();
    EXPECT_TRUE(ComfortSettings::reducedMotion());
    openCard(g);
    EXPECT_EQ(shown(g, "MotionSwitch"), "On");
    g.tap(kCard + "MotionSwitch");
    EXPECT_EQ(shown(g, "MotionSwitch"), "Off");
  }
  {
    RealGame g(onDisk(true));
    g.toMenu();
    EXPECT_FALSE(ComfortSettings::reducedMotion()) << "the player's choice over the device's";
  }
}

// The colour-safe look: the next toy played takes its tray and row colours,
// six that differ from each other, each 3:1 from the tray in plain colour
// (the window test measures them lit).
TEST_F(Comfort, TheColourSafeLookGoesOnTheNextToy) {
  RealGame g;
  g.toMenu();
  const auto& shapes = content::toyShapes();
  auto trayOf = [](AllPopChecker& toy) { return toy.object().get<BodyGetter>()->Body->material->color; };
  auto luminance = [](Vec4 c) {
    auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
    return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
  };
  AllPopChecker& own = play(g, 1);
  EXPECT_EQ(trayOf(own), shapes[1].trayColor);
  g.tap("Canvas/Gameplay/TopBar/HomeButton");
  if (g.at("Canvas/RataUsPanel").activeSelf()) g.tap("Canvas/RataUsPanel/Card/Later");
  g.tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
  g.frames(2);
  openCard(g);
  g.tap(kCard + "ColoursSwitch");
  g.tap(kCard + "Done");
  AllPopChecker& safe = play(g, 1);
  const content::ToyShape look = content::safeColoured(shapes[1]);
  const Vec4 tray = trayOf(safe);
  EXPECT_EQ(tray, look.trayColor);
  std::set<std::tuple<float, float, float>> colours;
  for (auto& r : safe.object().get<BubbleAndPressedFrontGetter>()->BubbleFront) {
    const Vec4 c = r->material->color;
    colours.insert({c.r, c.g, c.b});
    const float ratio = (luminance(c) + 0.05f) / (luminance(tray) + 0.05f);
    EXPECT_GE(ratio, 3.0f) << r->object().path();
  }
  EXPECT_EQ(colours.size(), std::min<size_t>(6, shapes[1].rowColors.size()));
}

// The colour-safe look reaches every likeness of a built-in toy as soon as
// it is switched, the menu's cards and the designer's shapes alike, and
// leaves again when switched off.
TEST_F(Comfort, TheColourSafeLookReachesTheMenusAndTheDesignersLikenesses) {
  RealGame g;
  g.toMenu();
  const auto& shapes = content::toyShapes();
  // The tray of the likeness on a card, once it is made.
  auto trayOn = [&](const std::string& card) -> Vec4 {
    Object* body = g.engine.find(card + "/Preview/Toy/Body");
    return body ? body->get<MeshRenderer>()->material->color : Vec4(-1);
  };
  const std::string menuCard = "Canvas/Menu/Toys/Grid/Toy1";
  EXPECT_EQ(trayOn(menuCard), shapes[1].trayColor);
  for (bool safe : {true, false}) {
    SCOPED_TRACE(safe ? "switched on" : "switched off");
    openCard(g);
    g.tap(kCard + "ColoursSwitch");
    g.tap(kCard + "Done");
    g.frames(2);
    const Vec4 tray = safe ? content::safeColoured(shapes[1]).trayColor : shapes[1].trayColor;
    EXPECT_EQ(trayOn(menuCard), tray) << "the menu's card";
    ASSERT_EQ(g.at(menuCard + "/Preview").children().size(), 1u) << "one likeness, the old one gone";
    g.tap("Canvas/Menu/Create");
    g.frames(2);
    const std::string shapeCard = "Canvas/CreatePopUI/Shapes/List/Grid/" + shapes[1].name + "/Button";
    EXPECT_EQ(trayOn(shapeCard), tray) << "the designer's shape card";
    g.tap("Canvas/CreatePopUI/TopBar/HomeButton");
    if (g.at("Canvas/CreatePopUIOverlay/ForceGoHomePanel").activeInHierarchy())
      g.tap("Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/GoHome");
    g.frames(2);
    ASSERT_TRUE(g.at("Canvas/Menu").activeInHierarchy());
  }
}

// With reduced motion the designer shows the toy's back and front again at
// once, never at an angle between them; with full motion it turns.
TEST_F(Comfort, ReducedMotionStillsTheDesignersTurn) {
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    RealGame g;
    g.toMenu();
    if (reduced) chooseReducedMotion(g);
    g.tap("Canvas/Menu/Create");
    g.tap("Canvas/CreatePopUI/Shapes/List/Grid/Hexagon/Button");
    g.tap("Canvas/CreatePopUI/Shapes/Next");
    AllCreatingPops* toy = g.at("Handlers/PopCreationHandler").get<PopCreationHandler>()->all_creating_pops.get();
    ASSERT_NE(toy, nullptr);
    // The yaw it ends at, and whether it was seen between its sides.
    auto turn = [&](const char* step, float& endYaw) {
      for (const char* hint : {"RingGuide", "PopGuide"})
        if (g.at(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint).activeInHierarchy())
          g.tap(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint + "/Ok");
      g.tap(std::string("Canvas/CreatePopUI/Paint/") + step + "/Next");
      bool between = false;
      for (int f = 0; f < 50; ++f) {
        g.frames(1);
        between |= atAnAngle(toy->transform().eulerAngles().y);
      }
      endYaw = std::fmod(toy->transform().eulerAngles().y + 360.0f, 360.0f);
      return between;
    };
    float yaw = -1;
    EXPECT_FALSE(turn("Body", yaw)) << "the tray and the front rings are painted on the same side";
    EXPECT_EQ(turn("FrontRings", yaw), !reduced) << "to the back rings";
    EXPECT_NEAR(std::fmod(yaw, 360.0f), 0.0f, 0.5f) << "the back faces the player";
    EXPECT_EQ(turn("BackRings", yaw), !reduced) << "to the front bubbles";
    EXPECT_NEAR(yaw, 180.0f, 0.5f) << "the front again";
    // Saved, the toy turns on its turntable, or stands still showing its front.
    EXPECT_EQ(turn("FrontPops", yaw), !reduced) << "to the back bubbles";
    turn("BackPops", yaw);
    for (const char* step : {"Backgrounds/Next", "Sounds/Next", "Name/NameField"})
      g.tap(std::string("Canvas/CreatePopUI/") + step);
    g.engine.typeText("Still");
    g.frames(1);
    g.tap("Canvas/CreatePopUI/Name/Next");
    ASSERT_TRUE(g.at("Canvas/CreatePopUI/Completed").activeInHierarchy());
    std::set<int> yaws;
    for (int f = 0; f < 60; ++f) {
      g.frames(1);
      yaws.insert(int(std::lround(std::fmod(toy->transform().eulerAngles().y + 360.0f, 360.0f))));
    }
    if (reduced)
      EXPECT_EQ(yaws, std::set<int>{180}) << "the front, still";
    else
      EXPECT_GT(yaws.size(), 10u) << "on the turntable";
  }
}
