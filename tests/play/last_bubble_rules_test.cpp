// "Last bubble loses" as a model: a table of positions, and the hard
// computer checked on every small position against a search of the whole
// game tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "game/play/LastBubbleRules.h"

using namespace game;
using namespace game::last_bubble;

namespace {

// The game tree, searched: the player to move wins if some move leaves the
// other player lost. Popping the last bubble loses, so with nothing left
// the player to move has already won.
struct Search {
  std::map<Rows, bool> memo;
  bool wins(Rows rows) {
    std::sort(rows.begin(), rows.end());
    if (bubblesLeft(rows) == 0) return true;
    if (auto it = memo.find(rows); it != memo.end()) return it->second;
    bool win = false;
    for (auto m : legalMoves(rows))
      if (!wins(apply(rows, m))) {
        win = true;
        break;
      }
    memo[rows] = win;
    return win;
  }
};

// Every position of up to `rowCount` rows with at most `most` bubbles each.
void everyPosition(int rowCount, int most, const std::function<void(const Rows&)>& visit) {
  Rows rows(size_t(rowCount), 0);
  for (;;) {
    visit(rows);
    size_t i = 0;
    while (i < rows.size() && rows[i] == most) rows[i++] = 0;
    if (i == rows.size()) return;
    ++rows[i];
  }
}

}  // namespace

TEST(LastBubbleRules, PositionsAndTheirWinningMoves) {
  struct Case {
    Rows rows;
    bool toMoveWins;
    std::optional<LastBubbleMove> move;
  } cases[] = {
      // Nothing left: the other player popped the last bubble.
      {{}, true, std::nullopt},
      {{0, 0}, true, std::nullopt},
      // One bubble: whoever must pop it loses.
      {{1}, false, std::nullopt},
      {{0, 1, 0}, false, std::nullopt},
      // Singles only: misere play differs from nim here. An even number wins.
      {{1, 1}, true, LastBubbleMove{0, 1}},
      {{1, 1, 1}, false, std::nullopt},
      {{1, 0, 1, 1, 1}, true, LastBubbleMove{0, 1}},
      // One row of several: leave the other its last bubble.
      {{2}, true, LastBubbleMove{0, 1}},
      {{5}, true, LastBubbleMove{0, 4}},
      // The last row of several among singles: leave an odd number of singles.
      {{1, 2}, true, LastBubbleMove{1, 2}},
      {{1, 1, 4}, true, LastBubbleMove{2, 3}},
      {{3, 1, 1, 1}, true, LastBubbleMove{0, 3}},
      // Two or more rows of several: nim's rule, a nim sum of 0.
      {{2, 2}, false, std::nullopt},
      {{1, 2, 3}, false, std::nullopt},
      {{4, 4, 4, 4}, false, std::nullopt},
      {{3, 4, 5}, true, LastBubbleMove{0, 2}},
      {{3, 4, 3}, true, LastBubbleMove{1, 4}},
      {{1, 6, 12}, true, LastBubbleMove{2, 5}},
      {{2, 3}, true, LastBubbleMove{1, 1}},
  };
  for (auto& c : cases) {
    std::string name = "rows";
    for (int r : c.rows) name += " " + std::to_string(r);
    EXPECT_EQ(toMoveWins(c.rows), c.toMoveWins) << name;
    auto m = winningMove(c.rows);
    ASSERT_EQ(m.has_value(), c.move.has_value()) << name;
    if (m) {
      EXPECT_EQ(m->row, c.move->row) << name;
      EXPECT_EQ(m->take, c.move->take) << name;
    }
  }
}

TEST(LastBubbleRules, LegalMovesPopFromOneRowOnly) {
  Rows rows{2, 0, 3};
  EXPECT_TRUE(isLegal(rows, {0, 2}));
  EXPECT_FALSE(isLegal(rows, {0, 3})) << "more than the row holds";
  EXPECT_FALSE(isLegal(rows, {1, 1})) << "an empty row";
  EXPECT_FALSE(isLegal(rows, {2, 0})) << "a move pops at least one";
  EXPECT_FALSE(isLegal(rows, {3, 1}));
  EXPECT_FALSE(isLegal(rows, {-1, 1}));
  EXPECT_EQ(apply(rows, {2, 2}), (Rows{2, 0, 1}));
  EXPECT_EQ(apply(rows, {1, 1}), rows) << "an illegal move changes nothing";
  EXPECT_EQ(legalMoves(rows).size(), 5u);
}

// The strategy against the whole game tree on every position of up to four
// rows of up to five bubbles (1,296 positions).
TEST(LastBubbleRules, TheHardComputerMatchesAGameTreeSearch) {
  Search search;
  std::mt19937 random(7);
  int checked = 0;
  everyPosition(4, 5, [&](const Rows& rows) {
    ++checked;
    bool wins = search.wins(rows);
    std::string name = "rows";
    for (int r : rows) name += " " + std::to_string(r);
    ASSERT_EQ(toMoveWins(rows), wins) << name;
    if (bubblesLeft(rows) == 0) return;
    auto m = winningMove(rows);
    ASSERT_EQ(m.has_value(), wins) << name;
    LastBubbleMove hard = computerMove(rows, LastBubbleLevel::Hard, random);
    ASSERT_TRUE(isLegal(rows, hard)) << name;
    if (wins) {
      EXPECT_FALSE(search.wins(apply(rows, *m))) << name << ": the winning move leaves a win";
      EXPECT_FALSE(search.wins(apply(rows, hard))) << name << ": hard missed a win";
    }
  });
  EXPECT_EQ(checked, 1296);
}

TEST(LastBubbleRules, EveryLevelPlaysLegalMovesToTheEnd) {
  std::mt19937 random(3);
  for (auto level : {LastBubbleLevel::Easy, LastBubbleLevel::Medium, LastBubbleLevel::Hard}) {
    Rows rows{4, 5, 6, 5, 4};
    int moves = 0;
    while (bubblesLeft(rows) > 0) {
      LastBubbleMove m = computerMove(rows, level, random);
      ASSERT_TRUE(isLegal(rows, m)) << int(level);
      rows = apply(rows, m);
      ASSERT_LT(++moves, 100);
    }
  }
}

// Hard beats easy from a won position every time; medium sees the endgame.
TEST(LastBubbleRules, TheLevelsDifferAsTheySay) {
  std::mt19937 random(11);
  for (int game = 0; game < 50; ++game) {
    Rows rows{3, 4, 3};  // won for the one to move
    bool hardToMove = true;
    while (bubblesLeft(rows) > 0) {
      rows = apply(rows, computerMove(rows, hardToMove ? LastBubbleLevel::Hard : LastBubbleLevel::Easy, random));
      hardToMove = !hardToMove;
    }
    EXPECT_TRUE(hardToMove) << "easy popped the last bubble, so hard moves next: game " << game;
  }
  // Medium in an endgame takes the win; easy, given many tries, does not always.
  Rows endgame{0, 5, 0, 1};
  auto win = winningMove(endgame);
  ASSERT_TRUE(win);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(computerMove(endgame, LastBubbleLevel::Medium, random), *win);
  int easyWins = 0;
  for (int i = 0; i < 200; ++i) easyWins += computerMove(endgame, LastBubbleLevel::Easy, random) == *win ? 1 : 0;
  EXPECT_LT(easyWins, 200);
  EXPECT_GT(easyWins, 0);
}
