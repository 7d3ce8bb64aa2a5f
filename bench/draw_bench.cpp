// The draw list, headless: what building it costs on the window benchmark's
// play screen (a 120-bubble toy under the UI, a bubble changing face each
// frame), the same right after a change of the hierarchy (which makes the
// list work out its plan again), and on the real "Game" scene's menu.
// Compare with bench_toy_bench's headless frame, which does not build it.
#include <benchmark/benchmark.h>

#include <string>

#include "../tests/support/WindowScenes.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/DrawList.h"
#include "engine/scene/UI.h"

namespace {

using namespace engine;

void BM_DrawListPlayScreen(benchmark::State& state) {
  Runtime engine;
  windowtest::PlayScene play;
  engine.registerScene("Play", [&](Scene& s) { windowtest::buildPlayScene(s, play, 10, 12, 24); });
  engine.openScene("Play");
  engine.frame(1.0f / 60);
  DrawList list;
  size_t next = 0;
  for (auto _ : state) {
    size_t half = play.bubbles.size() / 2;
    windowtest::press(*play.bubbles[next % half], (next / half) % 2 == 0);
    ++next;
    buildDrawList(engine, list);
    benchmark::DoNotOptimize(list.meshes.data());
  }
  state.counters["meshes"] = double(list.meshes.size());
  state.counters["quads"] = double(list.quads.size());
}
BENCHMARK(BM_DrawListPlayScreen)->Unit(benchmark::kMicrosecond);

void BM_DrawListAfterHierarchyChange(benchmark::State& state) {
  Runtime engine;
  windowtest::PlayScene play;
  engine.registerScene("Play", [&](Scene& s) { windowtest::buildPlayScene(s, play, 10, 12, 24); });
  engine.openScene("Play");
  engine.frame(1.0f / 60);
  DrawList list;
  Object* bubble = play.bubbles[7];
  for (auto _ : state) {
    bubble->setActive(!bubble->activeSelf());
    buildDrawList(engine, list);
    benchmark::DoNotOptimize(list.meshes.data());
  }
}
BENCHMARK(BM_DrawListAfterHierarchyChange)->Unit(benchmark::kMicrosecond);

void tap(Engine& engine, const std::string& path) {
  Object* o = engine.find(path);
  if (!o) return;
  engine.pointer().moveTo(uiScreenRect(engine, *o).center());
  engine.pointer().press();
  engine.frame(1.0f / 60);
  engine.pointer().release();
  engine.frame(1.0f / 60);
}

void BM_DrawListGameMenu(benchmark::State& state) {
  Runtime engine;
  content::registerGameScenes(engine);
  engine.openScene(content::kFirstScene);
  for (int i = 0; i < 100; ++i) engine.frame(1.0f / 60);
  tap(engine, "Canvas/LoadingArea/LoadingFinishButton");
  tap(engine, "Canvas/WelcomePanel/Card/Close");
  DrawList list;
  for (auto _ : state) {
    buildDrawList(engine, list);
    benchmark::DoNotOptimize(list.quads.data());
  }
  state.counters["meshes"] = double(list.meshes.size());
  state.counters["quads"] = double(list.quads.size());
  state.counters["texts"] = double(list.texts.size());
}
BENCHMARK(BM_DrawListGameMenu)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
