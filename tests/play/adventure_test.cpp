// The adventure mode: random toys and backgrounds, levels one second
// shorter, the clock, completion, game over with its summary, leaving.
#include <gtest/gtest.h>

#include <set>

#include "engine/runtime/Runtime.h"
#include "play/PlayFixture.h"

using namespace game;

using namespace engine;
using playtest::kDt;

namespace {

struct Adventure : playtest::PlayFixture {
  AdventureGameHandler& adv() { return *scene.adventure; }
  void SetUp() override {
    open();
    adv().random.seed(12345);
  }
  int toyIndex() const { return toy() ? std::stoi(toy()->name.substr(3)) : -1; }
  // Both sides of the current toy, through the pointer, as a player does.
  void completeToy() {
    pressSide();
    toytest::wait(engine, 1.05f);  // the flip's block
    pressSide();
  }
};

TEST_F(Adventure, FirstStartBorrowsTheRelaxControllersReferences) {
  ASSERT_EQ(adv().AdventurePops.size(), scene.pops->DefaultModels.size());
  for (size_t i = 0; i < adv().AdventurePops.size(); ++i)
    EXPECT_EQ(adv().AdventurePops[i], scene.pops->DefaultModels[i]);
  EXPECT_EQ(adv().ModelsArea.get(), scene.models);
  EXPECT_EQ(adv().GameBgImage.get(), scene.background);
  EXPECT_EQ(adv().HomeButton.get(), scene.home);
}

TEST_F(Adventure, StartShowsARandomToyTheOverlayAndLevelOne) {
  adv().StartAdventureMode();
  ASSERT_NE(toy(), nullptr);
  EXPECT_NE(toyIndex(), 0);  // never the first toy in the first game after launch
  EXPECT_TRUE(checker()->isAdventureMode);
  EXPECT_EQ(adv().current_pop_parent.get(), checker());
  EXPECT_FALSE(scene.spin->activeSelf());
  EXPECT_TRUE(scene.overlay->activeSelf());
  EXPECT_EQ(scene.level->text, "Level 1");
  EXPECT_EQ(adv().LevelNumber, 1);
  EXPECT_TRUE(adv().isTimerStart);
  EXPECT_EQ(adv().runningTime, 30.0f);
  EXPECT_TRUE(shown(scene.shell.ui->Gameplay));
  EXPECT_EQ(scene.home->onClick.names(),
            (std::vector<std::string>{"SoundHandler.PlayBtnSound", "AdventureGameHandler.ConfirmExit"}));
  const auto& list = scene.catalogue->page_sprites_list;
  EXPECT_NE(std::find(list.begin(), list.end(), scene.background->sprite), list.end());
}

TEST(AdventureLaunch, FirstGameAfterLaunchNeverBeginsWithTheFirstToy) {
  for (unsigned seed = 0; seed < 40; ++seed) {
    Runtime engine;
    playtest::PlayScene scene;
    engine.registerScene("Game", [&](Scene& s) { scene = playtest::buildPlayScene(s); });
    engine.openScene("Game");
    engine.frame(kDt);
    scene.adventure->random.seed(seed);
    scene.adventure->StartAdventureMode();
    ASSERT_EQ(scene.models->children().size(), 1u);
    EXPECT_NE(scene.models->child(0)->name, "Toy0") << "seed " << seed;
  }
}

TEST_F(Adventure, NoToyTwiceInARowOverManyLevelsAndAcrossGames) {
  std::set<int> backgrounds;
  int last = -1, repeatsOfBackground = 0;
  std::shared_ptr<Sprite> lastBg;
  for (int game = 0; game < 5; ++game) {
    adv().StartAdventureMode();
    for (int level = 0; level < 25; ++level) {
      int now = toyIndex();
      ASSERT_GE(now, 0);
      ASSERT_NE(now, last) << "game " << game << " level " << level;
      last = now;
      if (scene.background->sprite == lastBg) ++repeatsOfBackground;
      lastBg = scene.background->sprite;
      backgrounds.insert(int(std::stoi(lastBg->name.substr(10))));
      adv().ModelCompletedSuccess();
      engine.frame(kDt);
    }
    ASSERT_NE(toyIndex(), last);
    last = toyIndex();  // the game ends on this toy; the next must begin with another
    adv().GoToHome();
    engine.frame(kDt);
  }
  EXPECT_EQ(backgrounds.size(), size_t(options.backgrounds));  // every background turns up
  EXPECT_GT(repeatsOfBackground, 0);                           // and they may repeat
}

// Given a difficulty for each toy, a level draws from five toys in order of
// difficulty, the five easiest at level 1, one step harder each level, and
// the five hardest from then on; the draw is still random among them and
// never repeats a toy.
TEST(AdventureDifficulty, LaterLevelsDrawHarderToys) {
  Runtime engine;
  playtest::PlayOptions options;
  options.toys.clear();
  // Twelve toys, listed out of order of difficulty (their bubble counts).
  const int sizes[12] = {7, 2, 11, 4, 9, 1, 12, 3, 10, 5, 8, 6};
  for (int n : sizes) options.toys.push_back({n, 1});
  playtest::PlayScene scene;
  engine.registerScene("Game", [&](Scene& s) { scene = playtest::buildPlayScene(s, options); });
  engine.openScene("Game");
  engine.frame(kDt);
  AdventureGameHandler& adv = *scene.adventure;
  for (int n : sizes) adv.AdventureDifficulty.push_back(n);
  adv.random.seed(7);
  std::set<int> seenAtFirst, seenLate;
  int last = -1;
  for (int game = 0; game < 30; ++game) {
    adv.StartAdventureMode();
    for (int level = 1; level <= 12; ++level) {
      ASSERT_EQ(adv.LevelNumber, level);
      ASSERT_EQ(scene.models->children().size(), 1u);
      const int toy = std::stoi(scene.models->child(0)->name.substr(3));
      const int difficulty = sizes[toy];  // ranks 1..12 here
      const int easiest = std::min(level, 12 - AdventureGameHandler::kLevelChoice + 1);
      EXPECT_GE(difficulty, easiest) << "level " << level;
      EXPECT_LT(difficulty, easiest + AdventureGameHandler::kLevelChoice) << "level " << level;
      EXPECT_NE(toy, last);
      last = toy;
      if (level == 1) seenAtFirst.insert(difficulty);
      if (level == 12) seenLate.insert(difficulty);
      adv.ModelCompletedSuccess();
      engine.frame(kDt);
    }
    adv.GoToHome();
    engine.frame(kDt);
  }
  EXPECT_EQ(seenAtFirst, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(seenLate, (std::set<int>{8, 9, 10, 11, 12}));
}

TEST_F(Adventure, TwiceNActionsCompleteTheToyAndTheNextLevelStartsAtOnceWithItsFullTime) {
  adv().StartAdventureMode();
  engine.frame(kDt);
  Object* first = toy();
  const int n = int(checker()->AllPops.size());
  pressSide();
  toytest::wait(engine, 1.05f);  // the flip's block
  toytest::dragOver(engine, bubbles());
  EXPECT_EQ(adv().TotalPops, 2 * n);
  EXPECT_EQ(PopCountHandler::popCount, 2 * n);
  EXPECT_EQ(adv().LevelNumber, 2);
  EXPECT_EQ(scene.level->text, "Level 2");
  EXPECT_EQ(adv().LevelTime, 29.0f);
  // Whatever was left is dropped: the new level runs from its full time
  // (input comes before the clock's step in a frame).
  EXPECT_FLOAT_EQ(adv().runningTime, 29.0f - kDt);
  ASSERT_NE(toy(), nullptr);
  EXPECT_NE(toy(), first);
  EXPECT_TRUE(checker()->isAdventureMode);
  EXPECT_EQ(scene.models->children().size(), 1u);  // the old toy went at the end of the frame
  EXPECT_GT(adv().timeConsumed, 1.0f);             // kept over levels
}

// Level n lasts Totaltime - (n - 1) seconds.
TEST_F(Adventure, LevelTable) {
  struct Case {
    int level;
    float levelTime;
  } cases[] = {{1, 30.0f}, {29, 2.0f}, {30, 1.0f}, {31, 0.0f}, {32, -1.0f}};
  for (const auto& c : cases) {
    adv().StartAdventureMode();
    for (int l = 1; l < c.level; ++l) adv().ModelCompletedSuccess();
    engine.frame(kDt);  // the old toys go; the clock moves by one step
    ASSERT_EQ(adv().LevelNumber, c.level);
    EXPECT_EQ(adv().LevelTime, c.levelTime) << "level " << c.level;
    adv().runningTime = adv().LevelTime;  // measure the level from its start
    int frames = 0;
    // Steps of 0.125 s sum exactly in floats: the clock reaches 0 exactly.
    while (adv().isTimerStart && frames < 1000) {
      engine.frame(0.125f);
      if (adv().isTimerStart) ++frames;
    }
    EXPECT_EQ(frames, int(c.levelTime > 0 ? c.levelTime * 8 : 0)) << "level " << c.level;
    EXPECT_TRUE(scene.gameOver->activeSelf());
    EXPECT_EQ(scene.reached->text, std::to_string(c.level));
    adv().GoToHome();
    scene.gameOver->setActive(false);
    engine.frame(kDt);
  }
}

TEST_F(Adventure, ClockTable) {
  struct Case {
    float left;
    const char* text;
  } cases[] = {
      // Whole hundredths of what is left: the seconds never round up into a
      // second that is not there, and the hundredths never read 100.
      {45.0f, "45:<size=60>00</size>"},    {12.34f, "12:<size=60>34</size>"}, {7.8f, "07:<size=60>80</size>"},
      {0.0f, "00:<size=60>00</size>"},     {99.5f, "99:<size=60>50</size>"},  {2.5f, "02:<size=60>50</size>"},
      {0.994f, "00:<size=60>99</size>"},   {0.995f, "00:<size=60>99</size>"}, {0.996f, "00:<size=60>99</size>"},
      {29.9833f, "29:<size=60>98</size>"}, {29.6f, "29:<size=60>60</size>"},  {100.25f, "100:<size=60>25</size>"},
      {0.004f, "00:<size=60>00</size>"},   {5.0f, "05:<size=60>00</size>"},
  };
  for (const auto& c : cases) EXPECT_EQ(AdventureGameHandler::ClockText(c.left), c.text) << c.left;
}

TEST_F(Adventure, ClockCountsDownInGameTimeAndKeepsItsTextOnTheGameOverFrame) {
  options.totalTime = 1.0f;
  adv().Totaltime = 1.0f;
  adv().StartAdventureMode();
  engine.frame(0.25f);
  EXPECT_EQ(scene.timer->text, "00:<size=60>75</size>");
  engine.time().timeScale = 0.0f;  // a panel that stops game time
  engine.frame(0.5f);
  EXPECT_EQ(adv().runningTime, 0.75f);
  engine.time().timeScale = 1.0f;
  engine.frame(0.75f);  // exactly 0: shows zero and goes on
  EXPECT_EQ(scene.timer->text, "00:<size=60>00</size>");
  EXPECT_TRUE(adv().isTimerStart);
  engine.frame(0.25f);
  EXPECT_FALSE(adv().isTimerStart);
  EXPECT_EQ(scene.timer->text, "00:<size=60>00</size>");
  EXPECT_EQ(adv().timeConsumed, 1.25f);
}

TEST_F(Adventure, GameOverLeavesTheToyIgnoringPressesAndSendsNothingUntilHome) {
  adv().Totaltime = 2.0f;
  adv().StartAdventureMode();
  engine.frame(kDt);
  toytest::dragOver(engine, {bubbles()[0], bubbles()[1]});
  toytest::lift(engine);
  toytest::wait(engine, 2.1f);
  ASSERT_FALSE(adv().isTimerStart);
  ASSERT_NE(toy(), nullptr);
  EXPECT_TRUE(toy()->activeInHierarchy());
  EXPECT_FALSE(checker()->isPopAllowed);
  toytest::dragOver(engine, {bubbles()[2]});
  toytest::lift(engine);
  EXPECT_FALSE(bubbles()[2]->isFrontPopped);
  EXPECT_EQ(adv().TotalPops, 2);
  EXPECT_TRUE(scene.gameOver->activeSelf());
  EXPECT_TRUE(shown(scene.shell.ui->Gameplay));  // game over does not leave the play screen
  EXPECT_EQ(scene.reached->text, "1");
  EXPECT_EQ(scene.pressed->text, "2");
  EXPECT_EQ(scene.average->text, AdventureGameHandler::AverageText(2, adv().timeConsumed));
  EXPECT_EQ(scene.shell.jingle->clip->name, "GameOver");
  EXPECT_EQ(scene.board->score_to_add, 0);  // nothing handed over until home
  EXPECT_EQ(PopCountHandler::popCount, 2);

  adv().GoToHome();
  engine.frame(kDt);
  EXPECT_EQ(toy(), nullptr);
  EXPECT_EQ(scene.board->score_to_add, 2);
  EXPECT_EQ(PopCountHandler::popCount, 0);
  EXPECT_TRUE(scene.spin->activeSelf());
  EXPECT_FALSE(scene.overlay->activeSelf());
  EXPECT_TRUE(shown(scene.shell.ui->MenuCanvas));
}

TEST_F(Adventure, AFlipJustBeforeGameOverDoesNotBringPressesBack) {
  adv().Totaltime = 1.0f;
  adv().StartAdventureMode();
  engine.frame(kDt);
  toytest::wait(engine, 0.5f);
  pressSide();  // the flip blocks presses for 1 s, longer than the clock has left
  toytest::wait(engine, 1.5f);
  ASSERT_TRUE(scene.gameOver->activeSelf());
  EXPECT_FALSE(checker()->isPopAllowed);
  const int before = adv().TotalPops;
  toytest::dragOver(engine, bubbles());
  toytest::lift(engine);
  EXPECT_EQ(adv().TotalPops, before);
  EXPECT_EQ(adv().LevelNumber, 1);
  EXPECT_FALSE(adv().isTimerStart);
}

TEST_F(Adventure, AverageWithTwoDecimals) {
  struct Case {
    int pops;
    float seconds;
    const char* text;
  } cases[] = {{150, 75.5f, "1.99"}, {0, 3.0f, "0.00"}, {1, 8.0f, "0.13"},      {3, 8.0f, "0.38"},
               {10, 1.0f, "10.00"},  {2, 3.0f, "0.67"}, {1000, 0.5f, "2000.00"}};
  for (const auto& c : cases) EXPECT_EQ(AdventureGameHandler::AverageText(c.pops, c.seconds), c.text) << c.pops;
}

TEST_F(Adventure, HomeButtonAsksWithoutStoppingTheClockAndTheClockCanStillRunOut) {
  adv().Totaltime = 1.0f;
  adv().StartAdventureMode();
  engine.frame(kDt);
  clickHome();
  EXPECT_TRUE(shown(scene.shell.ui->StopAdventure));
  EXPECT_FALSE(checker()->isPopAllowed);
  float before = adv().runningTime;
  engine.frame(kDt);
  EXPECT_LT(adv().runningTime, before);
  adv().StayOnGame();
  EXPECT_FALSE(shown(scene.shell.ui->StopAdventure));
  EXPECT_TRUE(checker()->isPopAllowed);
  clickHome();
  toytest::wait(engine, 1.0f);
  EXPECT_TRUE(scene.gameOver->activeSelf());
  EXPECT_TRUE(shown(scene.shell.ui->StopAdventure));  // left for the scene's controls
}

TEST_F(Adventure, WithNoToysNothingStartsAndOneLineSaysWhy) {
  adv().AdventurePops.clear();
  adv().StartAdventureMode();
  EXPECT_EQ(toy(), nullptr);
  EXPECT_FALSE(adv().isTimerStart);
  EXPECT_TRUE(shown(scene.shell.ui->MenuCanvas));
  auto lines = engine.log().takeNew();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no toys"), std::string::npos) << lines[0];
}

}  // namespace
