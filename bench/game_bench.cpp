// The real "Game" scene as `popit` opens it, played headless: past the loading
// cover and the welcome, a toy opened from the menu's first card, and a held
// finger sweeping every bubble centre, three frames a bubble. The toy is the
// built-in square, or a grid of 120, 480 or 1,920 bubbles made by the game's
// own recipe (content::playableTemplate) in its place (RealGameSweep.h).
// Release figures: docs/performance.md gives the build and the command.
#include <benchmark/benchmark.h>

#include "RealGameSweep.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Audio.h"
#include "game/toy/PopCountHandler.h"

namespace {

using namespace engine;
using namespace game;
using benchsupport::kFrame;
using benchsupport::RealGame;

void BM_RealGameSweep(benchmark::State& state) {
  const int columns = int(state.range(0)), rows = int(state.range(1));
  Runtime engine;
  RealGame game(engine, columns, rows);
  if (!game.toy()) {
    state.SkipWithError("no toy was opened under Canvas/Gameplay/ModelsArea");
    return;
  }
  std::vector<Vec2> points = game.sweep();
  auto& audio = static_cast<RecordingAudio&>(game.engine.audio());
  size_t i = 0;
  long long popsBefore = PopCountHandler::popCount;
  for (auto _ : state) {
    game.engine.pointer().moveTo(points[(i / 3) % points.size()]);
    game.engine.pointer().press();
    game.engine.frame(kFrame);
    if (++i % 1024 == 0) audio.played.clear();  // keep the recording from growing without end
  }
  state.counters["bubbles"] = double(points.size());
  state.counters["pops/frame"] = double(PopCountHandler::popCount - popsBefore) / double(i);
}
// 0 x 0: the built-in square toy (16 bubbles) as the menu opens it. Each
// run is 5,760 frames from a fresh game, whole sweeps of every toy (120, 16,
// 4 and 1 of them), so that runs of any length weigh the same work: on the
// 1,920-bubble grid the colliders overlap (each is 20 canvas pixels wider
// than its dome), the ray at a centre meets an earlier neighbour's, the last
// row and column are never popped and the toy never turns, so its later
// sweeps would pop nothing.
BENCHMARK(BM_RealGameSweep)
    ->Args({0, 0})
    ->Args({12, 10})
    ->Args({24, 20})
    ->Args({48, 40})
    ->Iterations(5760)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
