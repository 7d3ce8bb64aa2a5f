// The hard computer's move in "last bubble loses" on a 60-bubble toy: its
// full start (nine rows) and every position of games played out from it,
// and the same on a toy of rings (1 + 6 + 12 + 18 + 23).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "game/play/LastBubbleRules.h"

using namespace game;

namespace {

// The positions a game passes through, easy against easy, from `start`.
std::vector<last_bubble::Rows> positionsOf(const last_bubble::Rows& start, int games) {
  std::mt19937 random(5);
  std::vector<last_bubble::Rows> out;
  for (int g = 0; g < games; ++g) {
    last_bubble::Rows rows = start;
    while (last_bubble::bubblesLeft(rows) > 0) {
      out.push_back(rows);
      rows = last_bubble::apply(rows, last_bubble::computerMove(rows, LastBubbleLevel::Easy, random));
    }
  }
  return out;
}

void hardMoves(benchmark::State& state, const last_bubble::Rows& start) {
  auto positions = positionsOf(start, 20);
  std::mt19937 random(1);
  size_t i = 0;
  for (auto _ : state) {
    auto m = last_bubble::computerMove(positions[i], LastBubbleLevel::Hard, random);
    benchmark::DoNotOptimize(m);
    i = (i + 1) % positions.size();
  }
  state.counters["positions"] = double(positions.size());
}

const last_bubble::Rows kRows60{5, 6, 7, 8, 9, 9, 8, 7, 1};
const last_bubble::Rows kRings60{1, 6, 12, 18, 23};

void BM_HardMoveAtTheStart60(benchmark::State& state) {
  std::mt19937 random(1);
  for (auto _ : state) {
    auto m = last_bubble::computerMove(kRows60, LastBubbleLevel::Hard, random);
    benchmark::DoNotOptimize(m);
  }
}
BENCHMARK(BM_HardMoveAtTheStart60);

void BM_HardMoveThroughGames60Rows(benchmark::State& state) { hardMoves(state, kRows60); }
BENCHMARK(BM_HardMoveThroughGames60Rows);

void BM_HardMoveThroughGames60Rings(benchmark::State& state) { hardMoves(state, kRings60); }
BENCHMARK(BM_HardMoveThroughGames60Rings);

}  // namespace

BENCHMARK_MAIN();
