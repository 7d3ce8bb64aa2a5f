// "Last bubble loses" on the real "Game" scene, played as a player plays
// it: the menu's entry, the choice of opponent, the rules once, bubbles
// popped by a finger and turns ended with Done, against the computer to a
// win and to a loss, each with its jingle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/play/LastBubbleGameHandler.h"
#include "game/play/LastBubbleRules.h"
#include "game/shell/ComfortSettings.h"
#include "game/toy/AllPopChecker.h"
#include "support/RealGame.h"
#include "support/TempDir.h"

using namespace engine;
using namespace game;
using testing_support::RealGame;

namespace {

struct LastBubbleGame : ::testing::Test {
  testing_support::TempDir dir;
  std::function<void(Engine&)> onDisk() {
    return [this](Engine& e) { e.setPrefs(openSqlitePrefs(prefsFile(dir.path()))); };
  }
  static LastBubbleGameHandler& game() { return *LastBubbleGameHandler::Instance.get(); }
  static std::string text(RealGame& g, const std::string& path) { return g.at(path).get<Text>()->text; }

  // A finger pressed on bubble i for a frame, then lifted.
  static void popByFinger(RealGame& g, int i) {
    auto* toy = game().current_pop_parent.get();
    ASSERT_NE(toy, nullptr);
    auto* col = toy->AllPops[size_t(i)]->object().get<BoxCollider>();
    g.engine.pointer().moveTo(col->screenRect(*Camera::main(), g.engine.screenSize()).center());
    g.engine.pointer().press();
    g.frames(1);
    g.engine.pointer().release();
    g.frames(1);
  }
  static int unpoppedIn(int row) {
    auto* toy = game().current_pop_parent.get();
    for (size_t i = 0; i < game().rowOf.size(); ++i)
      if (game().rowOf[i] == row && !toy->AllPops[i]->isFrontPopped) return int(i);
    return -1;
  }
  // The player's move by finger, then Done; then the computer's turn runs out.
  static void playerMoves(RealGame& g, LastBubbleMove m) {
    for (int k = 0; k < m.take; ++k) popByFinger(g, unpoppedIn(m.row));
    if (game().isGameOver) return;
    g.tap("LastBubble/Screen/Done");
    for (int n = 0; n < 600 && game().current_player == 1 && !game().isGameOver; ++n) g.frames(1);
  }
  static std::string lastJingle(RealGame& g) {
    auto* rec = dynamic_cast<RecordingAudio*>(&g.engine.audio());
    if (!rec) return "(no recording)";
    std::string clip;
    for (auto& p : rec->played)
      if (p.source.find("Jingles") != std::string::npos) clip = p.clip;
    return clip;
  }
  static void open(RealGame& g, const char* opponent) {
    g.tap("Canvas/Menu/LastBubble");
    ASSERT_TRUE(g.at("LastBubble/Setup").activeSelf());
    g.tap(std::string("LastBubble/Setup/Card/") + opponent);
    ASSERT_TRUE(g.at("LastBubble/Screen").activeSelf());
    ASSERT_FALSE(g.at("Canvas/Menu").activeSelf());
  }
};

}  // namespace

TEST_F(LastBubbleGame, APerfectPlayerBeatsTheHardComputer) {
  RealGame g(onDisk());
  g.toMenu();
  open(g, "Hard");
  // The rules come first, once; time waits behind them.
  ASSERT_TRUE(g.at("LastBubble/Screen/RulesPanel").activeSelf());
  g.tap("LastBubble/Screen/RulesPanel/Card/GotIt");
  EXPECT_EQ(text(g, "LastBubble/Screen/TopBar/Mode/Text"), "vs Computer: Hard");
  // The square's four rows of four are lost for whoever begins, so the computer does.
  EXPECT_EQ(game().rows_left, (last_bubble::Rows{4, 4, 4, 4}));
  EXPECT_EQ(text(g, "LastBubble/Screen/TurnBanner/Text"), "Computer's turn");
  for (int n = 0; n < 600 && game().current_player == 1; ++n) g.frames(1);
  ASSERT_EQ(game().current_player, 0);
  EXPECT_EQ(text(g, "LastBubble/Screen/TurnBanner/Text"), "Your turn");
  EXPECT_EQ(last_bubble::bubblesLeft(game().rows_left), 15);

  // Done does nothing before a pop, and a second row is refused in one turn.
  EXPECT_FALSE(g.at("LastBubble/Screen/Done").get<Button>()->interactable);
  g.tap("LastBubble/Screen/Done");
  EXPECT_EQ(game().current_player, 0);
  auto first = last_bubble::winningMove(game().rows_left);
  ASSERT_TRUE(first);
  popByFinger(g, unpoppedIn(first->row));
  int otherRow = (first->row + 1) % 4;
  int other = unpoppedIn(otherRow);
  popByFinger(g, other);
  EXPECT_FALSE(game().current_pop_parent->AllPops[size_t(other)]->isFrontPopped);
  EXPECT_EQ(text(g, "LastBubble/Screen/Hint/Text"), "Only the row you began this turn");
  EXPECT_TRUE(g.at("LastBubble/Screen/Done").get<Button>()->interactable);
  playerMoves(g, {first->row, first->take - 1});

  // Then the winning move every turn, to the end.
  for (int turns = 0; !game().isGameOver && turns < 40; ++turns) {
    ASSERT_EQ(game().current_player, 0);
    auto m = last_bubble::winningMove(game().rows_left);
    ASSERT_TRUE(m) << "the hard computer left no winning move";
    playerMoves(g, *m);
  }
  ASSERT_TRUE(game().isGameOver);
  EXPECT_EQ(game().winner, 0);
  EXPECT_EQ(lastJingle(g), "Win");
  g.frames(60);
  ASSERT_TRUE(g.at("LastBubble/Screen/ResultPanel").activeSelf());
  EXPECT_EQ(text(g, "LastBubble/Screen/ResultPanel/Card/Title"), "You win!");
  EXPECT_EQ(text(g, "LastBubble/Screen/ResultPanel/Card/Note"), "The computer popped the last bubble.");

  // Again: the next toy, and the rules are not shown twice.
  g.tap("LastBubble/Screen/ResultPanel/Card/Again");
  EXPECT_FALSE(g.at("LastBubble/Screen/RulesPanel").activeSelf());
  EXPECT_EQ(game().model_index, 1);
  EXPECT_FALSE(game().isGameOver);
  g.tap("LastBubble/Screen/TopBar/HomeButton");
  ASSERT_TRUE(g.at("LastBubble/Screen/LeavePanel").activeSelf());
  g.tap("LastBubble/Screen/LeavePanel/Card/GoHome");
  EXPECT_TRUE(g.at("Canvas/Menu").activeSelf());
  EXPECT_FALSE(g.at("LastBubble/Screen").activeSelf());
  EXPECT_EQ(g.at("LastBubble/Screen/ModelsArea").children().size(), 0u) << "the toy goes with the game";
}

TEST_F(LastBubbleGame, ACarelessPlayerLosesWithTheLossJingleAndTheRulesStaySeen) {
  // With reduced motion too: the flip's fade is called off as the move would be.
  for (bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced motion" : "full motion");
    RealGame g(onDisk());
    g.toMenu();
    ComfortSettings::Instance->SetReducedMotion(reduced);
    open(g, "Hard");
    if (g.at("LastBubble/Screen/RulesPanel").activeSelf()) g.tap("LastBubble/Screen/RulesPanel/Card/GotIt");
    for (int n = 0; n < 600 && game().current_player == 1; ++n) g.frames(1);
    // One bubble of the first row left standing, every turn.
    for (int turns = 0; !game().isGameOver && turns < 40; ++turns) {
      ASSERT_EQ(game().current_player, 0);
      int row = 0;
      while (game().rows_left[size_t(row)] == 0) ++row;
      playerMoves(g, {row, 1});
    }
    ASSERT_TRUE(game().isGameOver);
    EXPECT_EQ(game().winner, 1);
    EXPECT_EQ(lastJingle(g), "Lose");
    // The result shows on the toy as it was left: all popped, not turned over.
    AllPopChecker* toy = game().current_pop_parent.get();
    ASSERT_NE(toy, nullptr);
    const Quat before = toy->object().transform.localRotation();
    g.frames(60);
    ASSERT_TRUE(g.at("LastBubble/Screen/ResultPanel").activeSelf());
    EXPECT_FALSE(toy->isAtBackSide);
    const Quat after = toy->object().transform.localRotation();
    EXPECT_NEAR(std::fabs(glm::dot(before, after)), 1.0f, 1e-4f) << "the toy turned before the result";
    EXPECT_FALSE(g.at("Canvas/Gameplay/ToyVeil").get<Image>()->enabled()) << "no veil left behind";
    EXPECT_EQ(text(g, "LastBubble/Screen/ResultPanel/Card/Title"), "You lose");
    EXPECT_EQ(text(g, "LastBubble/Screen/ResultPanel/Card/Note"), "You popped the last bubble.");
    g.tap("LastBubble/Screen/ResultPanel/Card/GoHome");
  }
  {
    // A new run on the same data: the rules were seen.
    RealGame g(onDisk());
    g.toMenu();
    open(g, "TwoPlayers");
    EXPECT_FALSE(g.at("LastBubble/Screen/RulesPanel").activeSelf());
    EXPECT_EQ(text(g, "LastBubble/Screen/TurnBanner/Text"), "Player 1's turn");
    popByFinger(g, 0);
    g.tap("LastBubble/Screen/Done");
    EXPECT_EQ(text(g, "LastBubble/Screen/TurnBanner/Text"), "Player 2's turn");
    // No computer moves for the second player.
    g.frames(120);
    EXPECT_EQ(game().current_player, 1);
    EXPECT_EQ(last_bubble::bubblesLeft(game().rows_left), 15);
  }
}
