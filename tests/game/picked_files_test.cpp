// Files the player picks in the designer of the real Game scene that are no
// picture or no sound: each gets one line on the screen, the designer goes
// on, and the toy is still saved with the choices it had before them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/device/Services.h"
#include "engine/scene/UI.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/creation/PopCreationHandler.h"
#include "support/PictureWait.h"
#include "support/RealGame.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;

namespace {

const std::string kDesigner = "Canvas/CreatePopUI/";
const std::string kOverlay = "Canvas/CreatePopUIOverlay/";

struct PickedFiles : ::testing::Test, testing_support::RealGame {
  PickedFiles() : RealGame([](Engine& e) { testing_support::installScriptedPicker(e.services()); }) {}
  testing_support::ScriptedPicker* picker = dynamic_cast<testing_support::ScriptedPicker*>(&engine.services().picker());
  testing_support::TempDir dir;

  // A step's button, and the turn of the toy that follows it.
  void step(const std::string& path) {
    tap(path);
    frames(50);
  }
  // The toasts on the screen, by their text.
  std::vector<std::string> toasts() {
    std::vector<std::string> out;
    for (auto* root : engine.allRoots()) {
      std::vector<Text*> texts;
      root->getInChildren(texts);
      for (auto* t : texts)
        if (t->object().parent() && t->object().parent()->name == "Toast" && t->object().activeInHierarchy())
          out.push_back(t->text);
    }
    return out;
  }
  // Frames with a little real time between them, until a toast shows.
  bool toastShown() {
    for (int i = 0; i < 2000; ++i) {
      if (!toasts().empty()) return true;
      engine.frame(kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(PickedFiles, AFileThatIsNoPictureOrSoundIsSaidOnTheScreenAndTheToyIsStillSaved) {
  toMenu();
  tap("Canvas/Menu/Create");
  tap(kDesigner + "Shapes/List/Grid/Hexagon/Button");
  step(kDesigner + "Shapes/Next");
  step(kDesigner + "Paint/Body/Next");
  tap(kOverlay + "GuideUI/RingGuide/Ok");
  step(kDesigner + "Paint/FrontRings/Next");
  step(kDesigner + "Paint/BackRings/Next");
  tap(kOverlay + "GuideUI/PopGuide/Ok");
  step(kDesigner + "Paint/FrontPops/Next");
  step(kDesigner + "Paint/BackPops/Next");
  ASSERT_TRUE(at(kDesigner + "Backgrounds").activeInHierarchy());

  // A picture from the catalogue, then a "photo" that is words.
  tap(kDesigner + "Backgrounds/Page2/Button");
  auto& designer = *at("Handlers/PopCreationHandler").get<PopCreationHandler>();
  auto preview = designer.CreationPageSprite->sprite;
  picker->answers.push_back(dir.write("holiday.jpg", "these are words, not pixels").string());
  tap(kDesigner + "Backgrounds/Photo");
  ASSERT_TRUE(toastShown());
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(toasts()[0].rfind("Cannot use that picture: \"holiday.jpg\": ", 0), 0u) << toasts()[0];
  EXPECT_EQ(designer.CreationPageSprite->sprite, preview) << "the preview stays as it was";
  frames(5 * 60);  // the line goes by itself
  EXPECT_TRUE(toasts().empty());

  step(kDesigner + "Backgrounds/Next");
  tap(kDesigner + "Sounds/Sound1");
  picker->answers.push_back(dir.write("my pop.mp3", "no sound in here").string());
  tap(kDesigner + "Sounds/OwnSound");
  ASSERT_TRUE(toastShown());
  ASSERT_EQ(toasts().size(), 1u);
  EXPECT_EQ(toasts()[0].rfind("Cannot use that sound: \"my pop.mp3\": ", 0), 0u) << toasts()[0];

  step(kDesigner + "Sounds/Next");
  ASSERT_TRUE(at(kDesigner + "Name").activeInHierarchy());
  tap(kDesigner + "Name/NameField");
  // Typed, and Save tapped before a frame went by: the letters still go to the field.
  engine.typeText("Words");
  step(kDesigner + "Name/Next");

  EXPECT_TRUE(at(kDesigner + "Completed").activeInHierarchy());
  EXPECT_EQ(DataBase::GetPopName(0), "Words");
  EXPECT_EQ(DataBase::GetPopBg(0), 2) << "the catalogue picture chosen before the refused one";
  EXPECT_EQ(DataBase::GetPopMusic(0), 1) << "the catalogue sound chosen before the refused one";
  EXPECT_FALSE(engine.prefs().hasKey("POP_BG_FILE_PATH0"));
  EXPECT_FALSE(engine.prefs().hasKey("POP_AUDIO_FILE_PATH0"));
}

}  // namespace
