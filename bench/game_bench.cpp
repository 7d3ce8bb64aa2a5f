// The real "Game" scene as `popit` opens it, played headless: past the loading
// cover and the welcome, a toy opened from the menu's first card, and a held
// finger sweeping every bubble centre, three frames a bubble. The toy is the
// built-in square, or a grid of 120, 480 or 1,920 bubbles made by the game's
// own recipe (content::playableTemplate) in its place.
#include <benchmark/benchmark.h>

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
  while (s.rowColors.size() < 6) s.rowColors.push_back(content::hsv(60.0f * float(s.rowColors.size()), 0.55f, 0.97f));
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
    tap("Canvas/Menu/Toys/Grid/Toy0");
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
  // The bubble centres on the screen, in a serpentine row by row.
  std::vector<Vec2> sweep() {
    std::vector<Vec2> points;
    auto* toy = PopsGameHandler::Instance->current_pop_parent.get();
    if (!toy) return points;
    for (auto& pop : toy->AllPops)
      if (auto* col = pop->object().get<BoxCollider>())
        points.push_back(col->screenRect(*Camera::main(), engine.screenSize()).center());
    return points;
  }
};

void BM_RealGameSweep(benchmark::State& state) {
  const int columns = int(state.range(0)), rows = int(state.range(1));
  RealGame game(columns, rows);
  std::vector<Vec2> points = game.sweep();
  if (points.empty()) {
    state.SkipWithError("no toy was opened");
    return;
  }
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
// 0 x 0: the built-in square toy (16 bubbles) as the menu opens it.
BENCHMARK(BM_RealGameSweep)->Args({0, 0})->Args({12, 10})->Args({24, 20})->Args({48, 40});

}  // namespace

BENCHMARK_MAIN();
