// One play frame of a 120-bubble toy with the finger held down and moving
// across it: the ray, the press, the renderer switches and the pop sound;
// and the same on the real "Game" scene's square toy, menu and all.
#include <benchmark/benchmark.h>

#include "content/GameScene.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Audio.h"
#include "engine/scene/UI.h"
#include "game/toy/PopCheck.h"
#include "game/toy/PopCountHandler.h"
#include "support/ShellScene.h"
#include "support/ToyRecipe.h"

using namespace game;

using namespace engine;

namespace {

struct PlayScene {
  Runtime engine;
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

// The game as `popit --headless` plays it: past the loading cover and the
// welcome into the square toy, then a finger held down and dragged along its
// rows, popping the front, flipping and popping the back, over and over.
void BM_RealGameDragAcrossSquareToy(benchmark::State& state) {
  Runtime engine;
  content::registerGameScenes(engine);
  engine.openScene(content::kFirstScene);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.frame(1.0f / 60);
  };
  auto tap = [&](const char* path) {
    Object* o = engine.find(path);
    if (!o) return false;
    engine.pointer().moveTo(uiScreenRect(engine, *o).center());
    engine.pointer().press();
    engine.frame(1.0f / 60);
    engine.pointer().release();
    engine.frame(1.0f / 60);
    return true;
  };
  frames(100);
  if (!tap("Canvas/LoadingArea/LoadingFinishButton") || !tap("Canvas/WelcomePanel/Card/Close") ||
      !tap("Canvas/Menu/Toys/Grid/Toy0")) {
    state.SkipWithError("the game's menu is not where the bench expects it");
    return;
  }
  frames(20);
  std::vector<PopCheck*> bubbles;
  if (Object* area = engine.find("Canvas/Gameplay/ModelsArea")) area->getInChildren(bubbles);
  if (bubbles.size() != 16) {
    state.SkipWithError("no square toy on the play screen");
    return;
  }
  // Ten steps between neighbouring bubbles, row by row, as a quick finger.
  std::vector<Vec2> path;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      int col = r % 2 ? 3 - c : c;
      Vec2 at = toytest::screenPointOf(engine, *bubbles[size_t(r * 4 + col)]);
      if (!path.empty()) {
        Vec2 from = path.back();
        for (int k = 1; k < 10; ++k) path.push_back(glm::mix(from, at, float(k) / 10.0f));
      }
      path.push_back(at);
    }
  auto& audio = static_cast<RecordingAudio&>(engine.audio());
  size_t i = 0;
  long pops0 = long(PopCountHandler::popCount);
  for (auto _ : state) {
    size_t k = i % (2 * path.size());
    engine.pointer().moveTo(path[k < path.size() ? k : 2 * path.size() - 1 - k]);
    engine.pointer().press();
    engine.frame(1.0f / 60);
    if (++i % 1024 == 0) audio.played.clear();
  }
  state.counters["pops/frame"] = double(long(PopCountHandler::popCount) - pops0) / double(i);
}
BENCHMARK(BM_RealGameDragAcrossSquareToy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
