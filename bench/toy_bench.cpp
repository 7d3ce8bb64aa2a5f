// One play frame of a 120-bubble toy with the finger held down and moving
// across it: the ray, the press, the renderer switches and the pop sound.
#include <benchmark/benchmark.h>

#include "engine/scene/Audio.h"
#include "game/toy/PopCountHandler.h"
#include "support/ShellScene.h"
#include "support/ToyRecipe.h"

using namespace game;

using namespace engine;

namespace {

struct PlayScene {
  Engine engine;
  toytest::BuiltToy toy;
  std::vector<Vec2> path;  // a serpentine over every bubble, row by row

  PlayScene() {
    engine.registerScene("Game", [&](Scene& s) {
      toytest::addCamera(s);
      shelltest::buildShell(s);
      toytest::ToyOptions opt;
      opt.columns = 12;
      opt.rows = 10;
      opt.spacing = 0.5f;
      opt.bubbleSize = 0.45f;
      toy = toytest::buildToy(s.addRoot("Models"), opt);
    });
    engine.openScene("Game");
    engine.frame(1.0f / 60);
    if (auto* ui = UIHandler::Instance.get()) {
      ui->LoadingAreaFinish();
      ui->WelcomePanel->setActive(false);
      ui->ActivateGamePlay();
    }
    for (int r = 0; r < 10; ++r)
      for (int c = 0; c < 12; ++c) {
        int col = r % 2 ? 11 - c : c;
        path.push_back(toytest::screenPointOf(engine, *toy.bubbles[size_t(r * 12 + col)]));
      }
  }
};

void BM_HeldPointerAcrossToy(benchmark::State& state) {
  PlayScene scene;
  auto& audio = static_cast<RecordingAudio&>(scene.engine.audio());
  size_t i = 0;
  scene.engine.pointer().press();
  for (auto _ : state) {
    scene.engine.pointer().moveTo(scene.path[i % scene.path.size()]);
    scene.engine.pointer().press();
    scene.engine.frame(1.0f / 60);
    if (++i % 1024 == 0) audio.played.clear();  // keep the recording from growing without end
  }
  state.counters["pops"] = double(PopCountHandler::popCount);
  state.counters["pops/frame"] = double(PopCountHandler::popCount) / double(i);
}
BENCHMARK(BM_HeldPointerAcrossToy);

void BM_IdleFrameOverToy(benchmark::State& state) {
  PlayScene scene;
  scene.engine.pointer().moveTo(scene.path[5]);
  for (auto _ : state) scene.engine.frame(1.0f / 60);
}
BENCHMARK(BM_IdleFrameOverToy);

}  // namespace

BENCHMARK_MAIN();
