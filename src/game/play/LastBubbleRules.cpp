#include "game/play/LastBubbleRules.h"

#include <algorithm>

namespace game::last_bubble {

bool isLegal(const Rows& rows, LastBubbleMove move) {
  return move.row >= 0 && size_t(move.row) < rows.size() && move.take >= 1 && move.take <= rows[size_t(move.row)];
}

Rows apply(Rows rows, LastBubbleMove move) {
  if (isLegal(rows, move)) rows[size_t(move.row)] -= move.take;
  return rows;
}

int bubblesLeft(const Rows& rows) {
  int n = 0;
  for (int r : rows) n += std::max(0, r);
  return n;
}

std::vector<LastBubbleMove> legalMoves(const Rows& rows) {
  std::vector<LastBubbleMove> out;
  for (size_t i = 0; i < rows.size(); ++i)
    for (int take = 1; take <= rows[i]; ++take) out.push_back({int(i), take});
  return out;
}

bool toMoveWins(const Rows& rows) {
  int nimSum = 0, singles = 0;
  bool big = false;
  for (int r : rows) {
    nimSum ^= r;
    singles += r == 1 ? 1 : 0;
    big = big || r > 1;
  }
  // Only single bubbles left: they go one a move, and an even number leaves
  // the other player the last one.
  if (!big) return singles % 2 == 0;
  return nimSum != 0;
}

std::optional<LastBubbleMove> winningMove(const Rows& rows) {
  if (!toMoveWins(rows) || bubblesLeft(rows) == 0) return std::nullopt;
  int nimSum = 0, singles = 0, bigRows = 0, bigRow = -1;
  for (size_t i = 0; i < rows.size(); ++i) {
    nimSum ^= rows[i];
    if (rows[i] == 1) ++singles;
    if (rows[i] > 1) {
      ++bigRows;
      bigRow = int(i);
    }
  }
  if (bigRows == 0) {
    // An even number of singles: take one, leave an odd number.
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == 1) return LastBubbleMove{int(i), 1};
  }
  if (bigRows == 1) {
    // The last row with more than one: empty it or leave one, so that an
    // odd number of singles is left.
    int r = rows[size_t(bigRow)];
    return LastBubbleMove{bigRow, singles % 2 == 1 ? r : r - 1};
  }
  // Two or more rows with more than one: play as in nim, to a nim sum of 0
  // (which always leaves a row with more than one).
  for (size_t i = 0; i < rows.size(); ++i) {
    int target = rows[i] ^ nimSum;
    if (target < rows[i]) return LastBubbleMove{int(i), rows[i] - target};
  }
  return std::nullopt;
}

namespace {

LastBubbleMove randomMove(const Rows& rows, std::mt19937& random) {
  auto moves = legalMoves(rows);
  if (moves.empty()) return {};
  std::uniform_int_distribution<size_t> pick(0, moves.size() - 1);
  return moves[pick(random)];
}

bool endgame(const Rows& rows) {
  int standing = 0, big = 0;
  for (int r : rows) {
    standing += r > 0 ? 1 : 0;
    big += r > 1 ? 1 : 0;
  }
  return standing <= 2 || big <= 1;
}

}  // namespace

LastBubbleMove computerMove(const Rows& rows, LastBubbleLevel level, std::mt19937& random) {
  if (level == LastBubbleLevel::Easy) return randomMove(rows, random);
  if (level == LastBubbleLevel::Medium && !endgame(rows)) return randomMove(rows, random);
  if (auto win = winningMove(rows)) return *win;
  if (level == LastBubbleLevel::Medium) return randomMove(rows, random);
  auto fullest = std::max_element(rows.begin(), rows.end());
  if (fullest == rows.end() || *fullest <= 0) return {};
  return {int(fullest - rows.begin()), 1};
}

}  // namespace game::last_bubble
