// The real game's start, from process start to its first drawn frame of
// "Game": this program starts copies of itself, each of which runs the game
// exactly as `popit` does (app::runGame: settings, store, local services,
// web, the game's own scenes) and says so on its stdout once that frame has
// been drawn, or in a window swapped to the screen.
//
//   Scripted: every frame is 1/60 s of game time with no waiting, which
//             leaves what the start itself costs (`popit --frames N`);
//   Paced:    frames follow the real clock, so the loading screen's 0.3 s
//             is real time, as for a player.
//
// Each child runs on one data folder, made by a first run before the timing,
// so these are a player's ordinary starts, not a first install.
// BM_WindowAndGlContext is the window with its GL context alone, in a child
// that does nothing else: what the windowed start spends before the game.
// The windowed ones need a display:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_game_startup
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/Game.h"
#include "app/Options.h"
#include "backends/desktop/Process.h"
#include "backends/sdl/Window.h"
#include "engine/core/Engine.h"
#include "game/shell/MainLoading.h"

namespace {

using Clock = std::chrono::steady_clock;

// The child: the game until its first frame of "Game" is drawn.
int runChild(const std::string& mode, const std::string& dataDir) {
  if (mode == "window-only") {
    engine::Engine engine;
    auto window = backends::sdl::openWindow(engine, {});
    if (!window) {
      std::fprintf(stderr, "%s\n", window.error().c_str());
      return 1;
    }
    std::fputs("drawn\n", stdout);
    std::fflush(stdout);
    return 0;
  }
  app::Options options;
  options.headless = mode.rfind("headless", 0) == 0;
  options.dataDir = dataDir;
  // Scripted: frames of 1/60 s with no wait; paced: the game's own real-time loop.
  options.frames = mode.find("scripted") != std::string::npos ? 100000 : -1;
  bool drawn = false;
  app::RunHooks hooks;
  hooks.afterFrame = [&](engine::Engine& e) {
    if (e.scene().name() != game::MainLoading::kGameScene) return true;
    drawn = true;
    std::fputs("drawn\n", stdout);
    std::fflush(stdout);
    return false;
  };
  int code = app::runGame(options, std::cout, std::cerr, hooks);
  return drawn ? 0 : (code != 0 ? code : 1);
}

std::filesystem::path dataDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("popit-startup-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Starts a child and returns the seconds until it reports the drawn frame.
double timeChild(const std::string& mode, bool& ok) {
  backends::desktop::Process child;
  auto start = Clock::now();
  std::optional<std::string> line;
  if (child.start({"/proc/self/exe", "--child=" + mode, dataDir().string()}, {.captureOutput = true}))
    line = child.readLine(std::chrono::seconds(60));
  auto end = Clock::now();
  ok = line && *line == "drawn";
  child.wait(std::chrono::seconds(10));
  return std::chrono::duration<double>(end - start).count();
}

void childBench(benchmark::State& state, const char* mode) {
  bool ok = false;
  timeChild(mode, ok);  // the data folder's first run, not timed
  if (!ok) {
    state.SkipWithError("the child did not reach the first frame of Game (a display is needed for a window)");
    return;
  }
  for (auto _ : state) {
    double seconds = timeChild(mode, ok);
    if (!ok) {
      state.SkipWithError("the child did not reach the first frame of Game");
      return;
    }
    state.SetIterationTime(seconds);
  }
}

void BM_GameDrawnHeadlessScripted(benchmark::State& state) { childBench(state, "headless-scripted"); }
void BM_GameDrawnHeadlessPaced(benchmark::State& state) { childBench(state, "headless-paced"); }
void BM_GameDrawnWindowedScripted(benchmark::State& state) { childBench(state, "window-scripted"); }
void BM_GameDrawnWindowedPaced(benchmark::State& state) { childBench(state, "window-paced"); }
void BM_WindowAndGlContext(benchmark::State& state) { childBench(state, "window-only"); }
BENCHMARK(BM_GameDrawnHeadlessScripted)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrawnHeadlessPaced)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrawnWindowedScripted)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrawnWindowedPaced)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowAndGlContext)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strncmp(argv[1], "--child=", 8) == 0) return runChild(argv[1] + 8, argv[2]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dataDir(), ec);
  return 0;
}
