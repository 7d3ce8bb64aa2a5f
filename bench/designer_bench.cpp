// The designer's save and the gallery's showing, on a real SQLite store in a
// temporary folder: a 100-slot toy saved as one durable group of writes, and
// the gallery rebuilt from 10, 100 and 1,000 saved toys.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "../tests/support/DesignerScene.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"

using namespace game;

namespace {

using namespace engine;

namespace fs = std::filesystem;

struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("popit-designer-bench-" + std::to_string(std::random_device{}()));
  BenchDir() { fs::create_directories(path); }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// A scene with the designer and the gallery over a fresh SQLite store.
struct Bench {
  BenchDir dir;
  engine::Runtime engine;
  designertest::Designer d;
  explicit Bench(designertest::Shape shape) {
    engine.setPrefs(engine::openSqlitePrefs(dir.path / "prefs.sqlite3"));
    engine.registerScene("Game", [&](engine::Scene& s) { d = designertest::buildDesigner(s, {shape}); });
    engine.openScene("Game");
    engine.frame(1.0f / 60);
    d.designer->ActivateCreatePopUI();
    engine.frame(1.0f / 60);
    // Every part painted, so each list entry has its own value.
    int i = 0;
    for (auto& slot : d.designer->all_creating_pops->creatingPops) {
      slot->FrontRingIndex = 1 + i % 9;
      slot->BackRingIndex = 1 + (i + 1) % 9;
      slot->FrontBubbleIndex = 1 + (i + 2) % 9;
      slot->BackBubbleIndex = 1 + (i + 3) % 9;
      ++i;
    }
    d.designer->all_creating_pops->PopName = "Benchmark toy";
  }
};

void BM_SaveToy100Slots(benchmark::State& state) {
  Bench b(designertest::Shape{10, 10});
  auto& toy = *b.d.designer->all_creating_pops;
  for (auto _ : state)
    if (!toy.SaveToDataBase()) state.SkipWithError("save failed");
  state.counters["saves"] = double(DataBase::GetCurrentPopNumber());
}
BENCHMARK(BM_SaveToy100Slots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Showing the gallery: every entry of the last showing destroyed, then one
// built and painted per saved toy (a 24-slot shape), to the end of the frame.
void BM_ShowGallery(benchmark::State& state) {
  Bench b(designertest::Shape{6, 4});
  {
    engine::PrefsTransaction fill(b.engine.prefs());
    for (int64_t n = 0; n < state.range(0); ++n) b.d.designer->all_creating_pops->SaveToDataBase();
    fill.commit();
  }
  // Back to the menu, where the gallery lives.
  b.d.designer->ForcelyGoToHome();
  b.engine.frame(1.0f / 60);
  auto* gallery = b.d.galleryObject;
  for (auto _ : state) {
    gallery->setActive(false);
    gallery->setActive(true);
    b.engine.frame(1.0f / 60);
  }
  if (b.d.gallery->my_stored_popits.size() != size_t(state.range(0))) state.SkipWithError("wrong entry count");
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShowGallery)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
