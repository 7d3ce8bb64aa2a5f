// One frame of adventure play: the clock running and formatted, a finger
// held and dragged across the toy's bubbles (presses, flips, completed toys
// replaced by new random ones along the way).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "support/PlayScene.h"

using namespace game;

namespace {

void BM_AdventureFrameWithDrag(benchmark::State& state) {
  engine::Runtime engine;
  playtest::PlayScene scene;
  playtest::PlayOptions opt;
  opt.totalTime = 1.0e6f;  // the clock never runs out here
  engine.registerScene("Game", [&](engine::Scene& s) { scene = playtest::buildPlayScene(s, opt); });
  engine.openScene("Game");
  engine.frame(1.0f / 60);
  scene.adventure->random.seed(1);
  scene.adventure->StartAdventureMode();
  engine.frame(1.0f / 60);

  // A sweep across the middle of the screen, where the toys lie.
  const engine::Vec2 size = engine.screenSize();
  const int steps = 48;
  int step = 0;
  engine.pointer().moveTo({size.x * 0.25f, size.y * 0.5f});
  engine.pointer().press();
  for (auto _ : state) {
    float t = float(step % (2 * steps)) / steps;
    if (t > 1.0f) t = 2.0f - t;
    engine.pointer().moveTo({size.x * (0.25f + 0.5f * t), size.y * (0.47f + 0.06f * float(step % 3) / 2.0f)});
    engine.pointer().press();
    engine.frame(1.0f / 60);
    ++step;
  }
  state.counters["levels"] = double(scene.adventure->LevelNumber);
  state.counters["actions"] = double(scene.adventure->TotalPops);
}
BENCHMARK(BM_AdventureFrameWithDrag)->Unit(benchmark::kMicrosecond);

// The same frame with the clock running and no finger: what the drag adds.
void BM_AdventureFrameClockOnly(benchmark::State& state) {
  engine::Runtime engine;
  playtest::PlayScene scene;
  playtest::PlayOptions opt;
  opt.totalTime = 1.0e6f;
  engine.registerScene("Game", [&](engine::Scene& s) { scene = playtest::buildPlayScene(s, opt); });
  engine.openScene("Game");
  engine.frame(1.0f / 60);
  scene.adventure->StartAdventureMode();
  for (auto _ : state) engine.frame(1.0f / 60);
}
BENCHMARK(BM_AdventureFrameClockOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
