// What every button of the real Game scene is bound to, listener by
// listener, as a dump lists them, against the screens' and the designer's
// tables: each step's Back and Next, each pick with its number, each close
// button with its own panel. Every button of the scene must have its row,
// so a new one cannot go unchecked. Rows that change at run time (the play
// screen's home button, the gallery's entries) are checked where they change.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "content/art/Catalogue.h"
#include "content/art/Sounds.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/core/Operations.h"
#include "engine/scene/Resources.h"
#include "engine/scene/UI.h"
#include "support/RealGame.h"

using namespace engine;

namespace {

using Listeners = std::vector<std::string>;

// "Class.Operation", with its own argument in brackets (an object as its
// path), and for an operation on an object the object after "@".
template <class... A>
Listeners listenersOf(const Event<A...>& event) {
  Listeners out;
  for (auto& l : event.listeners()) {
    if (!l.binding) {
      out.push_back(l.name);
      continue;
    }
    const Binding& b = *l.binding;
    std::string s = b.operation().name;
    const OperationArg& a = b.argument();
    switch (a.type()) {
      case ArgType::None:
        break;
      case ArgType::Int:
        s += "(" + std::to_string(a.asInt()) + ")";
        break;
      case ArgType::Bool:
        s += a.asBool() ? "(true)" : "(false)";
        break;
      case ArgType::String:
        s += "(\"" + a.asString() + "\")";
        break;
      case ArgType::Object:
        s += "(" + (a.asObject() ? a.asObject()->path() : std::string("none")) + ")";
        break;
    }
    if (b.operation().onObject && b.targetObject()) s += " @" + b.targetObject()->path();
    out.push_back(s);
  }
  return out;
}

const std::string kTick = "SoundHandler.PlayBtnSound";
const std::string kDesigner = "PopCreationHandler.";

std::string closes(const std::string& panel) { return "UIHandler.DeactivateThisPanel(" + panel + ")"; }

// The buttons as the menu finds them, with their rows.
std::map<std::string, Listeners> expectedAtTheMenu(Engine& e) {
  std::map<std::string, Listeners> rows;
  auto row = [&](const std::string& path, Listeners l) { rows[path] = std::move(l); };
  const std::string designer = "Canvas/CreatePopUI/", overlay = "Canvas/CreatePopUIOverlay/", play = "Canvas/Gameplay/";

  // Start-up: the cover's play button and the welcome's close.
  row("Canvas/LoadingArea/LoadingFinishButton", {kTick, "UIHandler.LoadingAreaFinish"});
  row("Canvas/WelcomePanel/Card/Close", {kTick, closes("Canvas/WelcomePanel")});

  // The menu. A toy card's toy comes from DefaultButtonPressed's own listener.
  const auto& shapes = content::toyShapes();
  for (size_t i = 0; i < shapes.size(); ++i)
    row("Canvas/Menu/Toys/Grid/Toy" + std::to_string(i),
        {kTick, "SoundHandler.PlayBgMusic", "DefaultButtonPressed.ModelToPlay"});
  row("Canvas/Menu/Adventure", {kTick, "AdventureGameHandler.StartAdventureMode", "SoundHandler.PlayBgMusic"});
  // Opening the designer picks shape 0, which clicks by itself.
  row("Canvas/Menu/Create", {kDesigner + "ActivateCreatePopUI"});
  row("Canvas/Menu/MyToys", {kTick, "Object.setActive(true) @Canvas/Menu/Gallery"});
  row("Canvas/Menu/Leaderboard", {kTick, "Object.setActive(true) @Canvas/LeaderboardPanel"});
  row("Canvas/Menu/Rate", {kTick, "CorvanMonetization.RateUs"});
  row("Canvas/Menu/MoreApps", {kTick, "CorvanMonetization.MoreApps"});
  row("Canvas/Menu/Share", {kTick, "CorvanMonetization.OnAndroidTextSharingClick"});
  row("Canvas/Menu/Gallery/Close", {kTick, closes("Canvas/Menu/Gallery")});
  row("Canvas/LeaderboardPanel/Close", {kTick, closes("Canvas/LeaderboardPanel")});
  // The settings card.
  row("Canvas/Menu/Settings", {kTick, "Object.setActive(true) @Canvas/SettingsPanel"});
  const std::string settings = "Canvas/SettingsPanel/Card/", comfort = "ComfortSettings.";
  row(settings + "MotionSwitch", {kTick, comfort + "ReducedMotionOnOff"});
  row(settings + "ColoursSwitch", {kTick, comfort + "SafeColoursOnOff"});
  row(settings + "LanguageSwitch", {kTick, "LanguageSettings.NextLanguage"});
  for (const char* v : {"Music", "Effects"}) {
    row(settings + v + "Quieter", {kTick, comfort + v + "Quieter"});
    row(settings + v + "Louder", {kTick, comfort + v + "Louder"});
  }
  row(settings + "Done", {kTick, closes("Canvas/SettingsPanel")});
  row("Canvas/RataUsPanel/Card/RateNow",
      {kTick, "CorvanMonetization.RateUs", "UIHandler.RateUsPanelActivation(false)"});
  row("Canvas/RataUsPanel/Card/Later", {kTick, "UIHandler.RateUsPanelActivation(false)"});

  // The play screen. Its home button is bound by the mode that starts.
  row(play + "TopBar/HomeButton", {kTick});
  row(play + "TopBar/SoundButton", {kTick, "PopsGameHandler.SoundOnOff"});
  row(play + "TopBar/HapticButton", {kTick, "HapticHandler.HapticOnOff"});
  row(play + "RotationButton360", {kTick, "PopsGameHandler.Rotate360"});
  row(play + "StopRelaxing/Card/Stay", {kTick, "PopsGameHandler.StayOnGame"});
  row(play + "StopRelaxing/Card/GoHome", {kTick, "UIHandler.ActivateStopRelaxing(false)", "PopsGameHandler.GoToHome"});
  row(play + "StopAdventure/Card/Stay", {kTick, "AdventureGameHandler.StayOnGame"});
  row(play + "StopAdventure/Card/GoHome",
      {kTick, "UIHandler.ActivateStopAdventure(false)", "AdventureGameHandler.GoToHome"});
  const std::string over = play + "GameOverPanel";
  row(over + "/Card/Again",
      {kTick, closes(over), "AdventureGameHandler.DestroyCurrentModel", "AdventureGameHandler.StartAdventureMode"});
  row(over + "/Card/GoHome", {kTick, closes(over), "AdventureGameHandler.GoToHome"});

  // The designer: entering, the shape, leaving.
  row(designer + "TopBar/HomeButton", {kTick, kDesigner + "ForceGoHomeConfirmation"});
  for (size_t i = 0; i < shapes.size(); ++i)
    row(designer + "Shapes/List/Grid/" + content::cardName(shapes[i]) + "/Button",
        {kDesigner + "ActivatingCurrentPopModel(" + std::to_string(i) + ")"});
  const std::string leave = overlay + "ForceGoHomePanel", startOver = overlay + "ForceBackPanel";
  row(leave + "/Card/Stay", {kTick, closes(leave)});
  row(leave + "/Card/GoHome", {kTick, closes(leave), kDesigner + "ForcelyGoToHome"});
  row(startOver + "/Card/Stay", {kTick, closes(startOver)});
  // Going back to the shapes picks shape 0 again, which clicks by itself.
  row(startOver + "/Card/StartOver", {closes(startOver), kDesigner + "GoBackToModeSelection"});

  // The steps forward and back.
  struct Step {
    std::string panel, back, next;
  };
  const Step steps[] = {
      {"Shapes", "", "GoToModelSettings"},
      {"Paint/Body", "GoBackWarning", "GoToFrontRingSelection"},
      {"Paint/FrontRings", "GoBackToModelBgSelection", "GoToBackRingSelection"},
      {"Paint/BackRings", "GoBackToFrontRingSelection", "GoToFrontPopSelection"},
      {"Paint/FrontPops", "GoToBackRingSelection", "GoToBackPopSelection"},
      {"Paint/BackPops", "GoToFrontPopSelection", "ActivatingPageBgSettings"},
      {"Backgrounds", "GoBackFromPageSettings", "GoToSoundSettings"},
      {"Sounds", "GoBackToPageSettings", "GoToNameSettings"},
      {"Name", "GoToSoundSettings", ""},
  };
  for (const Step& s : steps) {
    if (!s.back.empty()) row(designer + s.panel + "/Back", {kTick, kDesigner + s.back});
    if (!s.next.empty()) row(designer + s.panel + "/Next", {kTick, kDesigner + s.next});
  }
  // Saving and playing the new toy click by themselves.
  row(designer + "Name/Next", {kDesigner + "SavingCompletePop"});
  row(designer + "Completed/Play", {kDesigner + "OpenGamePlayFromCreation"});
  row(designer + "Completed/GoHome", {kTick, kDesigner + "ForcelyGoToHome"});

  // The picks, each with its own number.
  for (int i = 1; i <= 27; ++i)
    row(designer + "Paint/Palette/Material" + std::to_string(i) + "/Button",
        {kDesigner + "MaterialButtonClick(" + std::to_string(i) + ")"});
  const size_t pages = content::backgroundSprites(e.resources()).size();
  for (size_t i = 0; i < pages; ++i)
    row(designer + "Backgrounds/Page" + std::to_string(i) + "/Button",
        {kDesigner + "SpriteButtonClick(" + std::to_string(i) + ")"});
  row(designer + "Backgrounds/Photo", {kTick, "FilePickHandler.onClickGallery"});
  for (size_t i = 0; i < content::gameSounds().popVariants.size(); ++i)
    row(designer + "Sounds/Sound" + std::to_string(i) + "/Button",
        {kDesigner + "SoundButtonClick(" + std::to_string(i) + ")"});
  row(designer + "Sounds/OwnSound", {kTick, "FilePickHandler.onClickAudio"});

  // Last bubble loses: the menu's entry, the choice of opponent, the game's screen and panels.
  const std::string lb = "LastBubbleGameHandler.", lbScreen = "LastBubble/Screen/";
  row("Canvas/Menu/LastBubble", {kTick, lb + "OpenSetup"});
  const char* choices[] = {"Easy", "Medium", "Hard", "TwoPlayers"};
  for (int i = 0; i < 4; ++i)
    row(std::string("LastBubble/Setup/Card/") + choices[i],
        {kTick, lb + "StartGame(" + std::to_string(i) + ")", "SoundHandler.PlayBgMusic"});
  row("LastBubble/Setup/Card/Back", {kTick, lb + "CloseSetup"});
  row(lbScreen + "TopBar/HomeButton", {kTick, lb + "ConfirmExit"});
  row(lbScreen + "TopBar/RulesButton", {kTick, lb + "OpenRules"});
  row(lbScreen + "Done", {kTick, lb + "DoneTurn"});
  row(lbScreen + "RulesPanel/Card/GotIt", {kTick, lb + "CloseRules"});
  row(lbScreen + "LeavePanel/Card/Stay", {kTick, lb + "StayOnGame"});
  row(lbScreen + "LeavePanel/Card/GoHome", {kTick, lb + "GoToHome"});
  row(lbScreen + "ResultPanel/Card/Again", {kTick, lb + "PlayAgain"});
  row(lbScreen + "ResultPanel/Card/GoHome", {kTick, lb + "GoToHome"});

  // The guide's hints put themselves away.
  row(overlay + "GuideUI/RingGuide/Ok", {kTick, "UIHandler.OpenRingGuide(false)"});
  row(overlay + "GuideUI/PopGuide/Ok", {kTick, "UIHandler.OpenPopGuide(false)"});
  return rows;
}

struct Bindings : ::testing::Test, testing_support::RealGame {
  // Every button under `root`, by path.
  std::map<std::string, Button*> buttons() {
    std::map<std::string, Button*> out;
    std::function<void(Object&)> walk = [&](Object& o) {
      if (auto* b = o.get<Button>()) out[o.path()] = b;
      for (auto& c : o.children()) walk(*c);
    };
    for (auto* root : engine.allRoots()) walk(*root);
    return out;
  }
  void expectRow(const std::string& path, const Listeners& want) {
    auto* b = at(path).get<Button>();
    ASSERT_NE(b, nullptr) << path;
    EXPECT_EQ(listenersOf(b->onClick), want) << path;
  }
};

TEST_F(Bindings, EveryButtonIsBoundAsItsRowSays) {
  toMenu();
  auto rows = expectedAtTheMenu(engine);
  auto found = buttons();
  for (auto& [path, button] : found) {
    auto row = rows.find(path);
    if (row == rows.end()) {
      ADD_FAILURE() << path << " has no row; it is bound to " << ::testing::PrintToString(listenersOf(button->onClick));
      continue;
    }
    EXPECT_EQ(listenersOf(button->onClick), row->second) << path;
  }
  for (auto& [path, want] : rows) EXPECT_TRUE(found.count(path)) << path << " is not in the scene";
}

// The name field's change event: the designer's check of the save button,
// then the toy under creation takes the name.
TEST_F(Bindings, TheNameFieldTellsTheDesignerAndTheToy) {
  toMenu();
  auto* field = at("Canvas/CreatePopUI/Name/NameField").get<InputField>();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(listenersOf(field->onValueChanged), (Listeners{kDesigner + "EnterName", "AllCreatingPops.TypingName"}));
}

// The play screen's home button leads to the confirmation of the mode
// started last; a gallery entry plays and deletes its own toy.
TEST_F(Bindings, RunTimeListenersAreTheModesAndTheEntries) {
  toMenu();
  const std::string home = "Canvas/Gameplay/TopBar/HomeButton";
  tap("Canvas/Menu/Toys/Grid/Toy0");
  expectRow(home, {kTick, "PopsGameHandler.ConfirmExit"});
  tap(home);
  tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
  tap("Canvas/Menu/Adventure");
  expectRow(home, {kTick, "AdventureGameHandler.ConfirmExit"});
  tap(home);
  tap("Canvas/Gameplay/StopAdventure/Card/GoHome");
  tap("Canvas/Menu/Toys/Grid/Toy1");
  expectRow(home, {kTick, "PopsGameHandler.ConfirmExit"});
  tap(home);
  tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");

  // A toy saved at once, then the gallery.
  tap("Canvas/Menu/Create");
  tap("Canvas/CreatePopUI/Shapes/Next");
  for (const char* step : {"Body", "FrontRings", "BackRings", "FrontPops", "BackPops"}) {
    for (const char* hint : {"RingGuide", "PopGuide"})
      if (at(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint).activeInHierarchy())
        tap(std::string("Canvas/CreatePopUIOverlay/GuideUI/") + hint + "/Ok");
    tap(std::string("Canvas/CreatePopUI/Paint/") + step + "/Next");
    frames(40);
  }
  tap("Canvas/CreatePopUI/Backgrounds/Next");
  tap("Canvas/CreatePopUI/Sounds/Next");
  tap("Canvas/CreatePopUI/Name/NameField");
  engine.typeText("A");
  frames(1);
  tap("Canvas/CreatePopUI/Name/Next");
  tap("Canvas/CreatePopUI/Completed/GoHome");
  tap("Canvas/Menu/MyToys");
  frames(2);
  const std::string entry = "Canvas/Menu/Gallery/Scroll/Content/GallerySquare";
  expectRow(entry, {"MyPopItButton.ModelToPlay"});
  // The bin asks first; the question's Delete is the entry's cross.
  expectRow(entry + "/Bin", {"SoundHandler.PlayBtnSound", "Object.setActive(true) @" + entry + "/Ask"});
  expectRow(entry + "/Ask/Keep", {"SoundHandler.PlayBtnSound", "Object.setActive(false) @" + entry + "/Ask"});
  expectRow(entry + "/Ask/Delete", {"SoundHandler.PlayBtnSound", "Object.setActive(false) @" + entry + "/Ask",
                                    "MyPopItButton.DeleteThisModel"});
}

}  // namespace
