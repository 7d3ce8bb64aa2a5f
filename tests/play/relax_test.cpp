// Relax play: both starts, the home button, the exit confirmation with its
// rate rhythm, staying, going home with the hand-over, spin, sound and rate.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/store/Config.h"
#include "game/creation/DataBase.h"
#include "game/shell/GameSettings.h"
#include "play/PlayFixture.h"
#include "support/PictureWait.h"
#include "support/RecordingServices.h"
#include "support/TempDir.h"

using namespace game;

using namespace engine;
using playtest::kDt;

namespace {

// Plays toys in a scene that SetUp opens afresh through the shared fixture, starting them from the
// built-in list or from saved entries. A test then stays in the play, spins the toy or goes home,
// and checks what that left in the panels, the background, the pop clip, the home button's
// listeners and the pop counter. Several tests run two or more plays in one scene, because the
// state left by one play must not leak into the next.
struct Relax : playtest::PlayFixture {
  void SetUp() override { open(); }
  UIHandler& ui() { return *scene.shell.ui; }
  void goHome() {
    scene.pops->GoToHome();
    // Tests look at the scene only after one more frame, so whatever GoToHome leaves for the frame
    // to do is done by then.
    engine.frame(kDt);
  }
};

TEST_F(Relax, BuiltInToyStartsWithBackgroundZeroDefaultPopAndTheHomeButtonBound) {
  scene.pops->PlayDefaultModel(1);
  ASSERT_NE(toy(), nullptr);
  EXPECT_EQ(toy()->name, "Toy1");
  EXPECT_EQ(scene.pops->currentSelectedModel.get(), toy());
  EXPECT_EQ(scene.pops->current_pop_parent.get(), checker());
  EXPECT_EQ(scene.background->sprite, scene.catalogue->page_sprites_list[0]);
  EXPECT_TRUE(shown(ui().Gameplay));
  EXPECT_FALSE(shown(ui().MenuCanvas));
  // The whole list is compared in order, so a second ConfirmExit or a missing click sound fails as
  // well.
  EXPECT_EQ(scene.home->onClick.names(),
            (std::vector<std::string>{"SoundHandler.PlayBtnSound", "PopsGameHandler.ConfirmExit"}));
  EXPECT_FALSE(checker()->isAdventureMode);
}

TEST_F(Relax, SavedToyIsPaintedAndGetsItsOwnBackgroundAndPop) {
  // Shape 1, background 2, sound-list entry 1, body 3, front rings 4 and 5.
  DataBase::SavePopModel(1);
  DataBase::SavePopBg(2);
  DataBase::SavePopMusic(1);
  DataBase::SavePopTexture(3);
  DataBase::SaveRingsFront(4);
  DataBase::SaveRingsFront(5);
  // The saves above all describe the toy being made. PopIncrement closes it and moves on to the
  // next, which is why it is played below as saved toy 0.
  DataBase::PopIncrement();
  scene.pops->PlayMyPopModel(0);
  ASSERT_NE(toy(), nullptr);
  EXPECT_EQ(toy()->name, "Shape1");
  EXPECT_EQ(scene.background->sprite, scene.catalogue->page_sprites_list[2]);
  EXPECT_EQ(scene.shell.sound->PopClip, scene.shell.sound->all_sound_list[1]);
  auto* rings = toy()->get<RingFrontGetter>();
  // A hard stop, because the checks below index up to the third ring while only two materials were
  // saved.
  ASSERT_GE(rings->RingFronts.size(), 3u);
  // Ring materials follow the order of the SaveRingsFront calls: 4 was saved first and lands on
  // ring 0, then 5 on ring 1.
  EXPECT_EQ(rings->RingFronts[0]->material->name, "Material4");
  EXPECT_EQ(rings->RingFronts[1]->material->name, "Material5");
  EXPECT_EQ(rings->RingFronts[2]->material, nullptr);  // past the list: as the template made it
  EXPECT_EQ(toy()->get<BodyGetter>()->Body->material->name, "Material3");
  EXPECT_TRUE(shown(ui().Gameplay));
  EXPECT_EQ(scene.home->onClick.names(),
            (std::vector<std::string>{"SoundHandler.PlayBtnSound", "PopsGameHandler.ConfirmExit"}));
}

TEST_F(Relax, BuiltInToyAfterASavedOneWithAGalleryPictureGetsBackgroundZeroAndTheDefaultPop) {
  testing_support::TempDir dir;
  // Four by three pixels of four bytes each, 48 bytes in all; the row stride passed below is 4 * 4
  // = 16 bytes.
  std::vector<uint8_t> px(4 * 3 * 4, 200);
  auto picture = (dir.path() / "picture.png").string();
  ASSERT_NE(stbi_write_png(picture.c_str(), 4, 3, 4, px.data(), 4 * 4), 0);
  DataBase::SavePopModel(0);
  // With -1 the background comes from the saved file path, not from the page sprites.
  DataBase::SavePopBg(-1);
  DataBase::SavePopBgFilePath(picture);
  DataBase::SavePopMusic(2);
  DataBase::PopIncrement();
  scene.pops->PlayMyPopModel(0);
  // The sprite is there at once, but its texture is only checked after the frames that finish
  // loading the picture. The width of 4 then shows that it is the file written above.
  ASSERT_NE(scene.background->sprite, nullptr);
  testing_support::framesUntilPicturesDone(engine);
  ASSERT_NE(scene.background->sprite->texture, nullptr);
  EXPECT_EQ(scene.background->sprite->texture->width, 4);
  EXPECT_EQ(scene.shell.sound->PopClip, scene.shell.sound->all_sound_list[2]);
  goHome();

  scene.pops->PlayDefaultModel(0);
  // The same scene still carries the saved toy's picture and clip 2, so a built-in start has to
  // set both again and not just leave them.
  EXPECT_EQ(scene.background->sprite, scene.catalogue->page_sprites_list[0]);
  EXPECT_EQ(scene.shell.sound->PopClip, scene.shell.sound->PopDefaultClip);
}

TEST_F(Relax, RatePanelShowsOnTheThirdFifthSeventhExitConfirmationOfPlaysThatWentHome) {
  std::vector<int> prompted;
  for (int play = 1; play <= 8; ++play) {
    scene.pops->PlayDefaultModel(0);
    engine.frame(kDt);
    if (play == 2) {
      // A confirmation left by staying does not count.
      clickHome();
      // Were this stay counted, play 2 would reach two with the one play already gone home, and
      // the prompt would come at the next confirmation, a play too early.
      scene.pops->StayOnGame();
    }
    clickHome();
    if (shown(ui().RataUsPanel)) {
      prompted.push_back(play);
      // A second confirmation in the same play shows no prompt.
      ui().RateUsPanelActivation(false);
      // The panel was hidden by hand just before, so if it shows after the next click, that click
      // showed it.
      scene.pops->StayOnGame();
      clickHome();
      EXPECT_FALSE(shown(ui().RataUsPanel)) << "play " << play;
    }
    EXPECT_TRUE(shown(ui().StopRelaxing));
    // Both panels are closed before going home, so that the next play's checks see only what its
    // own confirmation opens.
    ui().ActivateStopRelaxing(false);
    ui().RateUsPanelActivation(false);
    goHome();
  }
  // By play 3 two plays have gone home, by play 5 four and by play 7 six. The exact list also
  // rules out a prompt in plays 1, 2, 4, 6 and 8.
  EXPECT_EQ(prompted, (std::vector<int>{3, 5, 7}));
}

TEST_F(Relax, ConfirmationBlocksPressesAndStayingAllowsThemAgain) {
  scene.pops->PlayDefaultModel(0);
  engine.frame(kDt);
  clickHome();
  EXPECT_FALSE(checker()->isPopAllowed);
  toytest::dragOver(engine, {bubbles()[0]});
  // Lifting ends the refused press, so the drag after staying is a new press on the same bubble.
  toytest::lift(engine);
  EXPECT_EQ(PopCountHandler::popCount, 0);
  scene.pops->StayOnGame();
  EXPECT_FALSE(shown(ui().StopRelaxing));
  toytest::dragOver(engine, {bubbles()[0]});
  EXPECT_EQ(PopCountHandler::popCount, 1);
}

TEST_F(Relax, StayingDuringASpinAllowsPressesWhileTheToyStillSpins) {
  scene.pops->PlayDefaultModel(0);
  engine.frame(kDt);
  scene.pops->Rotate360();
  EXPECT_FALSE(checker()->isPopAllowed);  // the spin blocks presses
  // Taken before the confirmation, so that the comparison after the next frame shows that neither
  // the click nor staying stopped the spin.
  float yaw = toy()->transform.eulerAngles().y;
  clickHome();
  scene.pops->StayOnGame();
  // Staying allows presses outright; it does not bring back the blocked state the spin had set.
  EXPECT_TRUE(checker()->isPopAllowed);
  engine.frame(kDt);
  EXPECT_NE(toy()->transform.eulerAngles().y, yaw);  // still spinning
  // A bubble pressed mid-spin counts (wherever the spin has carried it).
  auto* b = bubbles()[0];
  b->PopCheckingFront();
  EXPECT_TRUE(b->isFrontPopped);
  EXPECT_EQ(PopCountHandler::popCount, 1);
}

TEST_F(Relax, GoingHomeRemovesTheToyAndHandsTheCounterOverOnce) {
  scene.pops->PlayDefaultModel(0);
  engine.frame(kDt);
  toytest::dragOver(engine, {bubbles()[0], bubbles()[1]});
  toytest::lift(engine);
  ASSERT_EQ(PopCountHandler::popCount, 2);
  clickHome();
  goHome();
  EXPECT_EQ(toy(), nullptr);
  EXPECT_FALSE(scene.pops->currentSelectedModel);
  EXPECT_TRUE(shown(ui().MenuCanvas));
  EXPECT_FALSE(shown(ui().Gameplay));
  // The two pops move to the board and the counter drops to 0, so handing over again would have
  // nothing to add.
  EXPECT_EQ(scene.board->score_to_add, 2);
  EXPECT_EQ(PopCountHandler::popCount, 0);
  // Going home is what raises this count, which the rate prompt's rhythm rests on.
  EXPECT_EQ(scene.pops->RateUsCount, 1);
}

TEST_F(Relax, SpinSoundAndRateControls) {
  scene.pops->PlayDefaultModel(0);
  engine.frame(kDt);
  scene.pops->Rotate360();
  EXPECT_FALSE(checker()->isPopAllowed);
  scene.pops->Rotate360();  // stop: the toy turns back, then allows again
  // Presses are allowed again only once the toy has turned back, which takes longer than a single
  // frame.
  toytest::wait(engine, 3.0f);
  EXPECT_TRUE(checker()->isPopAllowed);

  // The starting state is read, not assumed. The first toggle must change both the running setting
  // and the stored one, and the second puts the sound back.
  const bool before = SoundHandler::isSoundOn();
  scene.pops->SoundOnOff();
  EXPECT_EQ(SoundHandler::isSoundOn(), !before);
  EXPECT_EQ(DataBase::IsSoundOn(), !before);
  scene.pops->SoundOnOff();
  EXPECT_EQ(SoundHandler::isSoundOn(), before);

  // The recorder has to be in place before RateUs is called, so that the address is captured in
  // this list.
  auto& opened = testing_support::installRecordingUrls(engine.services()).opened;
  scene.pops->RateUs();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], game::settings(engine).store.details_url + engine.services().appIdentifier + "&hl=en");
}

TEST_F(Relax, MenuButtonPlaysItsToyAndCarriesOneListenerHoweverOftenEnabled) {
  auto* d = scene.menuButtons[2];
  auto* button = d->object().get<Button>();
  EXPECT_EQ(d->this_button.get(), button);  // taken from its own object
  for (int i = 0; i < 3; ++i) {
    d->object().setActive(false);
    d->object().setActive(true);
  }
  // Adding a listener on each enabling without removing the old one would leave several equal
  // names here.
  EXPECT_EQ(button->onClick.names(), std::vector<std::string>{"DefaultButtonPressed.ModelToPlay"});
  button->onClick.invoke();
  ASSERT_NE(toy(), nullptr);
  EXPECT_EQ(toy()->name, "Toy2");
}

TEST_F(Relax, MenuButtonThroughThePointerPlaysItsToy) {
  // The pointer starts lifted, so the press below is a new one.
  toytest::lift(engine);
  auto rect = uiScreenRect(engine, scene.menuButtons[1]->object());
  engine.pointer().moveTo(rect.center());
  engine.pointer().press();
  // Press and release each get a frame of their own, so the button sees the pointer go down and
  // then up.
  engine.frame(kDt);
  engine.pointer().release();
  engine.frame(kDt);
  ASSERT_NE(toy(), nullptr);
  EXPECT_EQ(toy()->name, "Toy1");
}

// A menu button or gallery entry naming no template plays nothing and says why.
TEST_F(Relax, EntriesNamingNoTemplatePlayNothingWithOneLogLine) {
  DataBase::SavePopModel(1);
  DataBase::PopIncrement();
  // Deleting keeps the entry's place: toy 0 stays as an unplayable entry and the next one saved is
  // still toy 1.
  DataBase::DeleteSavedPopModel(0);  // shape reads 400 now
  DataBase::SavePopModel(9);         // toy 1: a shape with no template
  DataBase::PopIncrement();
  struct Case {
    const char* what;
    std::function<void()> play;
    const char* logged;
  } cases[] = {
      {"menu index past the end", [&] { scene.pops->PlayDefaultModel(3); }, "no built-in toy at index 3"},
      {"negative menu index", [&] { scene.pops->PlayDefaultModel(-1); }, "no built-in toy at index -1"},
      {"deleted saved toy", [&] { scene.pops->PlayMyPopModel(0); }, "saved toy 0 cannot be played: it was deleted"},
      {"shape without template", [&] { scene.pops->PlayMyPopModel(1); }, "its shape 9 has no template"},
  };
  for (auto& c : cases) {
    c.play();
    engine.frame(kDt);
    EXPECT_EQ(toy(), nullptr) << c.what;
    EXPECT_TRUE(shown(ui().MenuCanvas)) << c.what;
    EXPECT_FALSE(shown(ui().Gameplay)) << c.what;
    // Only the click sound is bound, since a start that fails must not attach ConfirmExit to a
    // play that never began.
    EXPECT_EQ(scene.home->onClick.names(), std::vector<std::string>{"SoundHandler.PlayBtnSound"}) << c.what;
    // Taking the new lines in every round keeps each case to its own single message.
    auto lines = engine.log().takeNew();
    ASSERT_EQ(lines.size(), 1u) << c.what;
    EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
  }
}

TEST_F(Relax, HomeButtonIsReboundAfterAnAdventure) {
  scene.adventure->StartAdventureMode();
  // The adventure binds its own ConfirmExit to the same button, so the relax start below has to
  // replace that listener, not add a second.
  EXPECT_EQ(scene.home->onClick.names(),
            (std::vector<std::string>{"SoundHandler.PlayBtnSound", "AdventureGameHandler.ConfirmExit"}));
  scene.adventure->GoToHome();
  engine.frame(kDt);

  scene.pops->PlayDefaultModel(0);
  EXPECT_EQ(scene.home->onClick.names(),
            (std::vector<std::string>{"SoundHandler.PlayBtnSound", "PopsGameHandler.ConfirmExit"}));
  clickHome();
  EXPECT_TRUE(shown(ui().StopRelaxing));
  // If the adventure's listener were still bound, this click would open its panel too.
  EXPECT_FALSE(shown(ui().StopAdventure));
}

}  // namespace
