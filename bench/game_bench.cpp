// The real "Game" scene as `popit` opens it, played headless: past the loading
// cover and the welcome, a toy opened from the menu's first card, and a held
// finger sweeping every bubble centre, three frames a bubble. The toy is the
// built-in square, or a grid of 120, 480 or 1,920 bubbles made by the game's
// own recipe (content::playableTemplate) in its place.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/GameScene.h"
#include "content/art/Toys.h"
#include "engine/core/Engine.h"
#include "engine/scene/Audio.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "game/play/PopsGameHandler.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCheck.h"
#include "game/toy/PopCountHandler.h"

namespace {

using namespace engine;
using namespace game;

constexpr float kFrame = 1.0f / 60;

// A grid of `columns` x `rows` bubbles on the square toy's tray size.
content::ToyShape gridShape(int columns, int rows) {
  content::ToyShape s = content::toyShapes().front();
  s.name = "Grid";
  s.bubbles.clear();
  s.rowOf.clear();
  const float pitch = (s.width - 80) / float(std::max(columns, rows));
  s.bubbleRadius = pitch * 0.41f;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      s.bubbles.push_back({(c - (columns - 1) * 0.5f) * pitch, ((rows - 1) * 0.5f - r) * pitch});
      s.rowOf.push_back(r % 6);
    }
  return s;
}

struct RealGame {
  Engine engine;

  explicit RealGame(int columns, int rows) {
    content::registerGameScenes(engine);
    engine.openScene(content::kFirstScene);
    frames(100);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
    if (columns > 0) PopsGameHandler::Instance->DefaultModels[0] = content::playableTemplate(gridShape(columns, rows));
    tap("Canvas/Menu/Toys/Toy0");
    frames(30);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.frame(kFrame);
  }
  void tap(const std::string& path) {
    Object* o = engine.find(path);
    if (!o) return;
    engine.pointer().moveTo(uiScreenRect(engine, *o).center());
    engine.pointer().press();
    engine.frame(kFrame);
    engine.pointer().release();
    engine.frame(kFrame);
  }
  // The toy in play, where the play screen holds it.
  AllPopChecker* toy() {
    auto* toy = PopsGameHandler::Instance->current_pop_parent.get();
    Object* area = engine.find("Canvas/Gameplay/ModelsArea");
    return toy && area && toy->object().parent() == area ? toy : nullptr;
  }
  // The bubble centres on the screen, in a serpentine row by row: left to
  // right, then back right to left on the row below.
  std::vector<Vec2> sweep() {
    std::vector<std::vector<Vec2>> rows;
    for (auto& pop : toy()->AllPops)
      if (auto* col = pop->object().get<BoxCollider>()) {
        Vec2 c = col->screenRect(*Camera::main(), engine.screenSize()).center();
        if (rows.empty() || std::abs(rows.back().back().y - c.y) > 1.0f) rows.emplace_back();
        rows.back().push_back(c);
      }
    std::vector<Vec2> points;
    for (size_t r = 0; r < rows.size(); ++r) {
      std::sort(rows[r].begin(), rows[r].end(), [&](Vec2 a, Vec2 b) { return r % 2 == 0 ? a.x < b.x : a.x > b.x; });
      points.insert(points.end(), rows[r].begin(), rows[r].end());
    }
    return points;
  }
};

void BM_RealGameSweep(benchmark::State& state) {
  const int columns = int(state.range(0)), rows = int(state.range(1));
  RealGame game(columns, rows);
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
