// What the catalogue of built-in toys costs the start and the menu: laying
// out every shape's bubbles, making every toy's meshes, building the
// menu's likeness of every toy, and the real "Game" scene opened up to its
// first frame (which makes the likenesses of the cards in view).
#include <benchmark/benchmark.h>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "content/widgets/ToyPreview.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "game/shell/MainLoading.h"

using namespace engine;

namespace {

void BM_LayOutEveryShape(benchmark::State& state) {
  size_t bubbles = 0;
  for (auto _ : state) {
    auto shapes = content::makeToyShapes();
    bubbles = 0;
    for (auto& s : shapes) bubbles += s.bubbles.size();
    benchmark::DoNotOptimize(shapes.data());
  }
  state.counters["toys"] = double(content::toyShapes().size());
  state.counters["bubbles"] = double(bubbles);
}
BENCHMARK(BM_LayOutEveryShape)->Unit(benchmark::kMillisecond);

void BM_MakeEveryToysMeshes(benchmark::State& state) {
  const auto& shapes = content::toyShapes();
  size_t triangles = 0;
  for (auto _ : state) {
    triangles = 0;
    for (auto& s : shapes) {
      content::ToyMeshes m = content::makeToyMeshes(s);
      triangles += m.body->indices.size() / 3;
    }
  }
  state.counters["tray_triangles"] = double(triangles);
}
BENCHMARK(BM_MakeEveryToysMeshes)->Unit(benchmark::kMillisecond);

// Every toy's likeness as the menu's cards hold it, its meshes already made.
void BM_BuildEveryPreview(benchmark::State& state) {
  Runtime engine;
  engine.registerScene("Cards", [](Scene&) {});
  engine.openScene("Cards");
  const auto& shapes = content::toyShapes();
  for (auto& s : shapes) content::toyPreview(engine.scene().addRoot("Warm"), s, 230, 28);
  for (auto _ : state) {
    Object& cards = engine.scene().addRoot("Cards");
    for (auto& s : shapes) content::toyPreview(cards.addChild("Card"), s, 230, 28);
    state.PauseTiming();
    engine.destroy(&cards);
    engine.frame(1.0f / 60);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildEveryPreview)->Unit(benchmark::kMillisecond);

void BM_OpenRealGameScene(benchmark::State& state) {
  Runtime engine;
  content::registerGameScenes(engine);
  for (auto _ : state) {
    engine.openScene(game::MainLoading::kGameScene);
    engine.frame(1.0f / 60);
  }
}
BENCHMARK(BM_OpenRealGameScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
