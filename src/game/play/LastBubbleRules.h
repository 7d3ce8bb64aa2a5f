#pragma once
// "Last bubble loses" as a pure model: a position is how many bubbles still
// stand in each row (or ring) of a toy; a move pops one or more bubbles of
// one row; whoever pops the last bubble loses. That is misere nim with the
// rows as heaps, so the winning strategy is nim's, except where every row
// holds at most one bubble: there the player to move wants to leave an odd
// number of single bubbles, not an even one.
#include <optional>
#include <random>
#include <vector>

namespace game {

struct LastBubbleMove {
  int row = -1;
  int take = 0;  // bubbles popped from that row
  bool operator==(const LastBubbleMove&) const = default;
};

enum class LastBubbleLevel { Easy, Medium, Hard };

namespace last_bubble {

using Rows = std::vector<int>;

bool isLegal(const Rows& rows, LastBubbleMove move);
Rows apply(Rows rows, LastBubbleMove move);
int bubblesLeft(const Rows& rows);
// Every legal move, row by row, fewest bubbles first.
std::vector<LastBubbleMove> legalMoves(const Rows& rows);

// Whether the player to move can force the other to pop the last bubble.
// With nothing left, the player to move has won: the other popped last.
bool toMoveWins(const Rows& rows);
// A move that leaves the other player in a lost position, if there is one.
std::optional<LastBubbleMove> winningMove(const Rows& rows);

// The computer's move at a level, on a position with bubbles left:
// Easy: any legal move, at random.
// Medium: the winning move in the endgame (at most two rows standing, or
//   at most one row holding more than one bubble), else at random.
// Hard: the winning move whenever there is one; in a lost position one
//   bubble from the fullest row, which gives the other player the most
//   room to go wrong.
LastBubbleMove computerMove(const Rows& rows, LastBubbleLevel level, std::mt19937& random);

}  // namespace last_bubble

}  // namespace game
