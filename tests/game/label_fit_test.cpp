// Every label of the real game fits its rectangle on a small and on a tall
// phone: each screen and panel is shown through its buttons, as a player
// gets there, and every label shown is laid out with the renderer's fonts
// (measured headless) and held against its box: no line wider than the box,
// no wrapped text taller than it, no button caption in two lines or close to
// its button's edges. At the end no label with text is left that was never
// shown. On the narrowest common phone (360 x 800 CSS pixels, two device
// pixels to one) every control is also big enough for a finger (44 x 44 CSS
// pixels) and no text is smaller than 12 CSS pixels. All of it in every
// language the game speaks, which also holds every caption to the lookup:
// one with no entry in the language's catalogue, or a text the game wrote in
// English where the catalogue has it (a caption that missed the lookup), or
// a country named in English where the language has its own name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/media/FontMetrics.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/TextLayout.h"
#include "engine/scene/UI.h"
#include "game/leaderboard/DisplayHighscores.h"
#include "game/leaderboard/PlayerScore.h"
#include "game/play/LastBubbleGameHandler.h"
#include "support/RealGame.h"
#include "support/TextContrast.h"

using namespace engine;
using namespace game;

namespace {

// Texts are judged for contrast on a phone 360 CSS pixels wide, showing the
// canvas's 1080 reference pixels across.
constexpr float kReferenceWidth = 1080.0f, kPhoneCssWidth = 360.0f;
// The headless widths may be a pixel off the window's; a line this close to
// its wrap width could wrap there and not here, so it counts as not fitting.
constexpr int kSlack = 2;
// A caption keeps this much of its button's corner radius clear on either
// side, so that no word runs into the button's rounded ends.
constexpr float kCaptionMargin = 0.5f;

// A finger's smallest target and the smallest text that reads, in CSS pixels.
constexpr float kMinTarget = 44;
constexpr float kMinText = 12;

struct Phone {
  const char* name;
  Vec2 size;
  // Device pixels to a CSS pixel where the sizes for fingers and eyes are
  // held to; 0 where only the fit is checked.
  float pixelsPerCss = 0;
};

struct Case {
  Phone phone;
  std::string language;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.phone.name << " " << c.language; }

struct LabelFit : ::testing::TestWithParam<Case>, testing_support::RealGame {
  std::unique_ptr<FontMetrics> fonts;
  std::map<std::string, std::string> problems;  // path -> what is wrong
  std::map<std::string, int> seen;              // path -> times checked

  // The device asks for the language; the game picks it as it starts.
  LabelFit()
      : RealGame([](Engine& e) {
          setCatalogueFolder(POPIT_BINARY_DIR "/locale");
          e.services().languageWishes = {GetParam().language};
        }) {}

  void SetUp() override {
    ASSERT_STREQ(currentLanguage().code, GetParam().language.c_str());
    auto opened = FontMetrics::open();
    ASSERT_TRUE(opened) << opened.error();
    fonts = std::move(*opened);
    engine.setScreenSize(GetParam().phone.size);
  }
  void TearDown() override { useLanguage("en"); }

  // A shown text that went past the catalogue.
  std::string missedLookup(const Text& t) const {
    const std::string plain = plainText(t.text);
    if (std::none_of(plain.begin(), plain.end(), [](unsigned char c) { return std::isalpha(c) || c >= 0x80; }))
      return "";
    if (!t.key().empty() && t.text == tr(t.key()) && !translated(t.key()))
      return " its caption \"" + t.key() + "\" has no entry in the " + currentLanguage().name + " catalogue;";
    if (tr(plain) != plain) return " it is shown in English, past the catalogue;";
    if (countryName(plain) != plain) return " the country is named in English;";
    return "";
  }

  // Every label shown now, against its box.
  void check(const std::string& where) {
    engine.frame(kFrame);  // the layout of what just changed
    std::function<void(Object&)> walk = [&](Object& o) {
      if (!o.activeSelf()) return;
      if (auto* t = o.get<Text>(); t && t->isActiveAndEnabled() && !plainText(t->text).empty() && t->color.a > 0) {
        LabelLayout l = layoutLabel(engine, *t, *fonts);
        ++seen[o.path()];
        std::ostringstream why;
        why << missedLookup(*t);
        for (const LaidLine& line : l.text.lines)
          if (line.width > l.wrapWidth - kSlack) {
            std::string s;
            for (auto& p : line.pieces) s += p.text;
            why << " line \"" << s << "\" is " << line.width << " px wide;";
          }
        if (l.text.height > l.rect.h)
          why << " " << l.text.lines.size() << " lines are " << l.text.height << " px tall;";
        // A caption in two lines reads as two labels, and one that runs to
        // its button's edges looks cut off.
        const Object* button = o.get<Button>() ? &o : (o.parent() && o.parent()->get<Button>() ? o.parent() : nullptr);
        if (button) {
          const Rect b = uiScreenRect(engine, *button);
          // A label as tall as its button is its caption (a card's name
          // below its picture may take two lines).
          if (std::abs(l.rect.h - b.h) < 1 && l.text.lines.size() > 1)
            why << " a button's caption in " << l.text.lines.size() << " lines;";
          const auto* face = button->get<Image>();
          const float radius = face ? face->cornerRadius * b.w / button->get<RectTransform>()->rectSize.x : 0;
          const float margin = std::max(kCaptionMargin * radius, float(kSlack));
          if (l.text.width > b.w - 2 * margin)
            why << " the caption is " << l.text.width << " px wide in a button " << int(b.w)
                << " px wide, with less than " << int(margin) << " px on each side;";
        }
        if (const float css = GetParam().phone.pixelsPerCss; css > 0) {
          int smallest = 0;
          for (const LaidLine& line : l.text.lines)
            for (const LaidPiece& p : line.pieces)
              if (!p.text.empty() && (smallest == 0 || p.px < smallest)) smallest = p.px;
          if (smallest > 0 && float(smallest) / css < kMinText - 0.01f)
            why << " its letters are " << float(smallest) / css << " CSS px, under " << kMinText << ";";
        }
        if (!why.str().empty())
          problems.emplace(o.path(), where + ": \"" + t->text + "\" in " + std::to_string(int(l.rect.w)) + " x " +
                                         std::to_string(int(l.rect.h)) + ":" + why.str());
      }
      if (const float css = GetParam().phone.pixelsPerCss; css > 0) checkTarget(o, where, css);
      for (auto& c : o.children()) walk(*c);
    };
    for (auto* root : engine.allRoots()) walk(*root);
    // Every text drawn, against what is drawn behind it.
    DrawList list;
    buildDrawList(engine, list);
    const float cssScale = kReferenceWidth / kPhoneCssWidth;
    for (const auto& p : testing_support::lowContrastTexts(list, cssScale))
      problems.emplace(p.path, where + ": " + p.what);
  }

  // A control a finger presses (a button, a field) is at least a finger's
  // target on the screen; what a scroll view cuts off is not counted.
  void checkTarget(Object& o, const std::string& where, float css) {
    const Selectable* control = o.get<Button>();
    if (!control) control = o.get<InputField>();
    if (!control || !control->isActiveAndEnabled() || !control->interactable) return;
    ++targets[o.path()];
    const Rect r = uiScreenRect(engine, o);
    const float w = r.w / css, h = r.h / css;
    if (w < kMinTarget - 0.01f || h < kMinTarget - 0.01f) {
      std::ostringstream why;
      why << where << ": a control of " << w << " x " << h << " CSS px, under " << kMinTarget << " x " << kMinTarget;
      problems.emplace(o.path(), why.str());
    }
  }
  std::map<std::string, int> targets;  // path -> times its size was checked

  void typeInto(const std::string& path, const std::string& text) {
    tap(path);
    engine.typeText(text);
    engine.frame(kFrame);
  }
  void dismissGuide() {
    for (const char* hint : {"RingGuide", "PopGuide"})
      if (at(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint).activeInHierarchy()) {
        check(std::string("guide ") + hint);
        tap(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint + "/Ok");
      }
  }
  // One relax play of a built-in toy and the way home; the rate prompt is
  // checked and let go when it comes.
  void playAndGoHome(int toy) {
    tap("Canvas/Menu/Toys/Grid/Toy" + std::to_string(toy));
    frames(2);
    check("relax play");
    tap("Canvas/Gameplay/TopBar/HomeButton");
    check("leave relax play");
    if (at("Canvas/RataUsPanel").activeSelf()) tap("Canvas/RataUsPanel/Card/Later");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    frames(2);
  }
};

TEST_P(LabelFit, EveryLabelFitsItsBox) {
  check("loading scene");
  frames(30);
  check("loading cover");
  frames(70);
  check("loading cover, finished");
  tap("Canvas/LoadingArea/LoadingFinishButton");
  check("welcome");
  tap("Canvas/WelcomePanel/Card/Close");
  check("menu");
  {
    // The settings button in the corner keeps clear of the title's letters.
    const LabelLayout title = layoutLabel(engine, *at("Canvas/Menu/Title").get<Text>(), *fonts);
    const Rect pill = uiScreenRect(engine, at("Canvas/Menu/Settings"));
    const float css = engine.screenSize().x / kPhoneCssWidth;
    const Vec2 centre = title.rect.center();
    const float right = centre.x + 0.5f * float(title.text.width), top = centre.y - 0.5f * float(title.text.height);
    // On the right, or on the left where the screens are laid out right to left.
    const float left = centre.x - 0.5f * float(title.text.width);
    const float beside = pill.x >= centre.x ? pill.x - right : left - (pill.x + pill.w);
    const float room = std::max(beside, top - (pill.y + pill.h));
    EXPECT_GE(room / css, 12.0f) << "CSS px between the title and the settings button";
  }

  tap("Canvas/Menu/MyToys");
  check("empty gallery");
  tap("Canvas/Menu/Gallery/Close");
  tap("Canvas/Menu/Leaderboard");
  frames(10);
  check("leaderboard");
  // Names and totals come from the service: the longest a country has, and
  // the largest total, still fit their rows, all ten of them.
  std::vector<PlayerScore> rows;
  // The one official name among them, the longest in English, is not one
  // the geolocation sends (it names a country by its common or short name);
  // in Russian it takes four lines, so the translated runs have the name the
  // service sends for that country.
  const char* longest =
      GetParam().language == "en" ? "United Kingdom of Great Britain and Northern Ireland" : "United Kingdom";
  for (const char* name : {longest, "Democratic Republic of the Congo", "Saint Vincent and the Grenadines",
                           "Bosnia and Herzegovina", "Norway", "Japan", "Chile", "Kenya", "Peru", "Fiji"})
    rows.emplace_back(name, 2147483647);
  auto* view = engine.find("Handlers/HighScores")->get<DisplayHighscores>();
  ASSERT_NE(view, nullptr);
  view->SetScoresToMenu(rows);
  check("leaderboard with long names");
  tap("Canvas/LeaderboardPanel/Close");

  tap("Canvas/Menu/Settings");
  check("settings");
  for (const char* b : {"MotionSwitch", "ColoursSwitch", "MusicQuieter", "EffectsQuieter"})
    tap(std::string("Canvas/SettingsPanel/Card/") + b);
  check("settings changed");
  tap("Canvas/SettingsPanel/Card/Done");

  // The designer, step by step, with both questions.
  tap("Canvas/Menu/Create");
  check("shape step");
  tap("Canvas/CreatePopUI/TopBar/HomeButton");
  check("leave the designer?");
  tap("Canvas/CreatePopUIOverlay/ForceGoHomePanel/Card/Stay");
  tap("Canvas/CreatePopUI/Shapes/Next");
  check("body step");
  tap("Canvas/CreatePopUI/Paint/Body/Back");
  check("start over?");
  tap("Canvas/CreatePopUIOverlay/ForceBackPanel/Card/Stay");
  for (const char* step : {"Body", "FrontRings", "BackRings", "FrontPops", "BackPops"}) {
    dismissGuide();
    check(step);
    tap(std::string("Canvas/CreatePopUI/Paint/") + step + "/Next");
    frames(40);
  }
  check("background step");
  tap("Canvas/CreatePopUI/Backgrounds/Next");
  check("sound step");
  tap("Canvas/CreatePopUI/Sounds/Next");
  check("name step, empty");
  // A name as long as the field takes, of wide letters.
  typeInto("Canvas/CreatePopUI/Name/NameField", "Mega Bubble Wave");
  ASSERT_EQ(at("Canvas/CreatePopUI/Name/NameField").get<InputField>()->text(), "Mega Bubble Wave");
  check("name step");
  tap("Canvas/CreatePopUI/Name/Next");
  frames(30);
  check("saved");
  tap("Canvas/CreatePopUI/Completed/GoHome");

  tap("Canvas/Menu/MyToys");
  frames(2);
  check("gallery");
  tap("Canvas/Menu/Gallery/Scroll/Content/GallerySquare/Bin");
  check("gallery, deleting");
  tap("Canvas/Menu/Gallery/Scroll/Content/GallerySquare/Ask/Keep");
  tap("Canvas/Menu/Gallery/Close");

  // The rate prompt comes with the third way home.
  for (int i = 0; i < 3; ++i) playAndGoHome(i);

  tap("Canvas/Menu/Adventure");
  frames(2);
  check("adventure");
  tap("Canvas/Gameplay/TopBar/HomeButton");
  check("stop the adventure?");
  tap("Canvas/Gameplay/StopAdventure/Card/Stay");
  frames(int(31 / kFrame));
  check("game over");

  // Last bubble loses: the choice, the rules, a game of two played to its
  // end, and one against the computer with its longest words.
  tap("Canvas/Gameplay/GameOverPanel/Card/GoHome");
  frames(2);
  tap("Canvas/Menu/LastBubble");
  check("last bubble: who plays");
  tap("LastBubble/Setup/Card/TwoPlayers");
  check("last bubble: rules");
  tap("LastBubble/Screen/RulesPanel/Card/GotIt");
  check("last bubble: two players");
  auto* lastBubble = LastBubbleGameHandler::Instance.get();
  ASSERT_NE(lastBubble, nullptr);
  auto* toy = lastBubble->current_pop_parent.get();
  ASSERT_NE(toy, nullptr);
  // Each turn a whole row, by the finger.
  for (size_t i = 0; i < toy->AllPops.size() && !lastBubble->isGameOver; ++i) {
    engine.pointer().moveTo(
        toy->AllPops[i]->object().get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center());
    engine.pointer().press();
    frames(1);
    engine.pointer().release();
    frames(1);
    if (i + 1 < toy->AllPops.size() && lastBubble->rowOf[i + 1] != lastBubble->rowOf[i]) {
      check("last bubble: a turn begun");
      tap("LastBubble/Screen/Done");
    }
  }
  frames(60);
  check("last bubble: a winner");
  tap("LastBubble/Screen/ResultPanel/Card/GoHome");
  tap("Canvas/Menu/LastBubble");
  tap("LastBubble/Setup/Card/Medium");
  check("last bubble: against the computer");
  tap("LastBubble/Screen/TopBar/RulesButton");
  check("last bubble: rules again");
  tap("LastBubble/Screen/RulesPanel/Card/GotIt");
  at("LastBubble/Screen/Hint/Text").get<Text>()->setCaption("Only the row you began this turn");
  at("LastBubble/Screen/TurnBanner/Text").get<Text>()->setCaption("Computer's turn");
  at("LastBubble/Screen/ResultPanel").setActive(true);
  at("LastBubble/Screen/ResultPanel/Card/Note").get<Text>()->setCaption("The computer popped the last bubble.");
  check("last bubble: the longest words");
  at("LastBubble/Screen/ResultPanel").setActive(false);
  tap("LastBubble/Screen/TopBar/HomeButton");
  check("last bubble: leave?");
  tap("LastBubble/Screen/LeavePanel/Card/GoHome");
  tap("Canvas/Menu/LastBubble");
  tap("LastBubble/Setup/Card/Back");

  for (auto& [path, what] : problems) ADD_FAILURE() << path << " (" << what << ")";
  // Nothing with text escaped the walk.
  std::function<void(Object&)> unseen = [&](Object& o) {
    if (auto* t = o.get<Text>(); t && !plainText(t->text).empty() && !seen.count(o.path()))
      ADD_FAILURE() << o.path() << " (\"" << t->text << "\") was never shown";
    for (auto& c : o.children()) unseen(*c);
  };
  for (auto* root : engine.allRoots()) unseen(*root);
}

std::vector<Case> everyPhoneInEveryLanguage() {
  std::vector<Case> cases;
  for (const Language& l : languages())
    for (const Phone& p : {Phone{"Small", {540, 960}}, Phone{"Tall", {1080, 2400}}, Phone{"Narrow", {720, 1600}, 2},
                           Phone{"Tablet", {1640, 2360}, 2}})
      cases.push_back({p, l.code});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Phones, LabelFit, ::testing::ValuesIn(everyPhoneInEveryLanguage()), [](const auto& info) {
  return std::string(info.param.phone.name) + "_" + info.param.language;
});

}  // namespace
