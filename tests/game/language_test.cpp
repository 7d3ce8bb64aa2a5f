// The game in the player's language, on the real "Game" scene: the device's
// language at the first start, the settings card's language button
// switching every screen at once and kept across restarts on one data
// folder, an unknown stored language falling back to the device's and then
// English, the top ten naming the countries in the language while asking
// for their flags by the English name, and the screens mirrored for Arabic
// while the toy is not.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/leaderboard/PlayerScore.h"
#include "game/play/PopsGameHandler.h"
#include "support/RealGame.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;

namespace {

struct Speaking : ::testing::Test {
  testing_support::TempDir dir;
  void TearDown() override { useLanguage("en"); }

  // The game on the data folder's store, on a device asking for `wishes`.
  std::function<void(Engine&)> onDisk(std::vector<std::string> wishes) {
    return [this, wishes](Engine& e) {
      setCatalogueFolder(POPIT_BINARY_DIR "/locale");
      e.setPrefs(openSqlitePrefs(prefsFile(dir.path())));
      e.services().languageWishes = wishes;
    };
  }
  static std::string text(RealGame& g, const std::string& path) { return g.at(path).get<Text>()->text; }
};

TEST_F(Speaking, TheSettingsButtonSwitchesEveryScreenAndIsKept) {
  {
    RealGame g(onDisk({"de_DE.UTF-8"}));
    EXPECT_EQ(text(g, "Canvas/Subtitle"), "drücken · drehen · entspannen");  // the loading scene
    g.toMenu();
    EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), "Abenteuer");
    EXPECT_EQ(text(g, "Canvas/Menu/Subtitle"), "drücken · drehen · entspannen");
    g.tap("Canvas/Menu/Settings");
    const std::string card = "Canvas/SettingsPanel/Card/";
    EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "Deutsch");
    EXPECT_EQ(text(g, card + "MotionSwitch/Label"), "Aus");
    // German is followed by Russian on the button.
    g.tap(card + "LanguageSwitch");
    EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "Русский");
    EXPECT_EQ(text(g, card + "Title"), "Опции");
    EXPECT_EQ(text(g, card + "MotionSwitch/Label"), "Выкл");
    // Hidden screens too, and what the game wrote since is left alone.
    EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), "Приключение");
    EXPECT_EQ(text(g, "Canvas/CreatePopUI/Name/Next/Label"), "Готово");
    EXPECT_EQ(g.engine.prefs().getString("LANGUAGE_"), "ru");
    g.tap(card + "MotionSwitch");
    EXPECT_EQ(text(g, card + "MotionSwitch/Label"), "Вкл");
  }
  // The pick outlasts the device's wish.
  RealGame again(onDisk({"fr_FR.UTF-8"}));
  again.toMenu();
  EXPECT_STREQ(currentLanguage().code, "ru");
  EXPECT_EQ(text(again, "Canvas/Menu/Adventure/Label"), "Приключение");
}

TEST_F(Speaking, AnUnknownStoredLanguageFallsBackToTheDevicesThenEnglish) {
  struct Case {
    std::vector<std::string> wishes;
    const char* spoken;
    const char* adventure;
  };
  for (const Case& c : {Case{{"fr_CA.UTF-8"}, "fr", "Aventure"}, Case{{}, "en", "Adventure"}}) {
    {
      RealGame seed(onDisk({}));
      seed.engine.prefs().setString("LANGUAGE_", "tlh");
    }
    RealGame g(onDisk(c.wishes));
    g.toMenu();
    EXPECT_STREQ(currentLanguage().code, c.spoken);
    EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), c.adventure);
    int said = 0;
    for (const auto& line : g.engine.log().lines())
      said += line.find("\"tlh\" is not one the game speaks") != std::string::npos;
    EXPECT_GE(said, 1);
  }
}

TEST_F(Speaking, TheTopTenNamesCountriesInTheLanguage) {
  RealGame g(onDisk({"de"}));
  g.toMenu();
  g.tap("Canvas/Menu/Leaderboard");
  g.frames(5);
  auto* view = g.engine.find("Handlers/HighScores")->get<DisplayHighscores>();
  ASSERT_NE(view, nullptr);
  ASSERT_FALSE(view->rNames.empty());
  EXPECT_EQ(view->rNames[0]->text, "Lädt...");
  g.engine.log().clear();
  view->SetScoresToMenu({PlayerScore("Germany", 40), PlayerScore("Japan", 30), PlayerScore("Atlantis", 1)});
  g.frames(5);
  EXPECT_EQ(view->rNames[0]->text, "Deutschland");
  EXPECT_EQ(view->rNames[1]->text, "Japan");
  EXPECT_EQ(view->rNames[2]->text, "Atlantis");  // a name the list does not have stays as sent
  // The flag is asked for by the name the service knows.
  bool askedInEnglish = false;
  for (const auto& line : g.engine.log().lines())
    askedInEnglish = askedInEnglish || line.find("Flag not shown for Germany") != std::string::npos;
  EXPECT_TRUE(askedInEnglish);
}

// The browser's way: the game's words fetched as each language is spoken.
// The screens are English until the device's language comes and then all in
// it; a language picked on the settings card comes the same way, every tap
// counting while one is on its way; one that does not come leaves English.
TEST_F(Speaking, CataloguesThatComeLaterShowEveryScreenInTheirLanguage) {
  std::vector<std::pair<std::string, std::function<void(std::string)>>> asked;
  auto ready = onDisk({"de_DE.UTF-8"});
  RealGame g([&](Engine& e) {
    ready(e);
    setCatalogueFetch([&](const std::string& code, std::function<void(std::string)> done) {
      asked.emplace_back(code, std::move(done));
    });
  });
  struct Cleanup {
    ~Cleanup() { setCatalogueFetch(nullptr); }
  } cleanup;
  auto answer = [&](size_t ask) {
    ASSERT_LT(ask, asked.size());
    std::ifstream in(std::string(POPIT_BINARY_DIR "/locale/") + asked[ask].first + "/LC_MESSAGES/popit.mo",
                     std::ios::binary);
    asked[ask].second({std::istreambuf_iterator<char>(in), {}});
  };
  g.toMenu();
  ASSERT_EQ(asked.size(), 1u);  // asked for once, by the loading scene and the game's
  EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), "Adventure");
  answer(0);
  EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), "Abenteuer");
  EXPECT_EQ(text(g, "Canvas/Menu/Subtitle"), "drücken · drehen · entspannen");

  const std::string card = "Canvas/SettingsPanel/Card/";
  g.tap("Canvas/Menu/Settings");
  EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "Deutsch");
  // Russian, then Turkish before Russian came: the button names each pick,
  // the screens stay German whole until the last one comes.
  g.tap(card + "LanguageSwitch");
  EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "Русский");
  g.tap(card + "LanguageSwitch");
  EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "Türkçe");
  EXPECT_EQ(text(g, card + "Title"), "Extras");
  ASSERT_EQ(asked.size(), 3u);
  answer(1);
  EXPECT_EQ(text(g, card + "Title"), "Extras");
  EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "Türkçe");
  answer(2);
  EXPECT_EQ(text(g, card + "Title"), "Ayarlar");
  EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), "Macera");
  EXPECT_EQ(g.engine.prefs().getString("LANGUAGE_"), "tr");

  // Arabic does not come: English, and the button says so.
  g.tap(card + "LanguageSwitch");
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[3].first, "ar");
  g.engine.log().clear();
  asked[3].second("");
  EXPECT_EQ(text(g, card + "Title"), "Settings");
  EXPECT_EQ(text(g, card + "LanguageSwitch/Label"), "English");
  EXPECT_EQ(text(g, "Canvas/Menu/Adventure/Label"), "Adventure");
  int said = 0;
  for (const auto& line : g.engine.log().lines()) said += line.find("catalogue did not come") != std::string::npos;
  EXPECT_EQ(said, 1);
  g.frames(5);  // and the game goes on
}

// Where an object's rectangle lies across the screen, from its left edge.
float leftOf(RealGame& g, const std::string& path) { return uiScreenRect(g.engine, g.at(path)).x; }

TEST_F(Speaking, ArabicMirrorsTheScreensButNotTheToy) {
  struct Seen {
    float back, next, rowName, rowSwitch, rate, share;
    TextAlign nameAlign;
    Vec3 toy;
  };
  auto look = [&](const char* language) {
    RealGame g(onDisk({language}));
    g.toMenu();
    Seen s{};
    s.rate = leftOf(g, "Canvas/Menu/Rate");
    s.share = leftOf(g, "Canvas/Menu/Share");
    g.tap("Canvas/Menu/Settings");
    s.rowName = leftOf(g, "Canvas/SettingsPanel/Card/Motion");
    s.rowSwitch = leftOf(g, "Canvas/SettingsPanel/Card/MotionSwitch");
    s.nameAlign = g.at("Canvas/SettingsPanel/Card/Motion").get<Text>()->shownAlign();
    g.tap("Canvas/SettingsPanel/Card/Done");
    g.tap("Canvas/Menu/Create");
    g.tap("Canvas/CreatePopUI/Shapes/Next");
    s.back = leftOf(g, "Canvas/CreatePopUI/Paint/Body/Back");
    s.next = leftOf(g, "Canvas/CreatePopUI/Paint/Body/Next");
    g.tap("Canvas/CreatePopUI/TopBar/HomeButton");
    g.tap("Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/GoHome");
    g.tap("Canvas/Menu/Toys/Grid/Toy0");
    g.frames(2);
    auto* toy = PopsGameHandler::Instance->current_pop_parent.get();
    EXPECT_NE(toy, nullptr);
    if (toy) s.toy = toy->object().transform.position();
    return s;
  };
  const Seen en = look("en"), ar = look("ar");
  EXPECT_LT(en.back, en.next);
  EXPECT_GT(ar.back, ar.next);  // back is on the right, where a right-to-left reader starts
  EXPECT_LT(en.rowName, en.rowSwitch);
  EXPECT_GT(ar.rowName, ar.rowSwitch);
  EXPECT_LT(en.rate, en.share);
  EXPECT_GT(ar.rate, ar.share);
  EXPECT_EQ(en.nameAlign, TextAlign::Left);
  EXPECT_EQ(ar.nameAlign, TextAlign::Right);
  // The toy is a thing in the world, not a page: it stays where it was.
  EXPECT_FLOAT_EQ(ar.toy.x, en.toy.x);
  EXPECT_FLOAT_EQ(ar.toy.y, en.toy.y);
}

}  // namespace
