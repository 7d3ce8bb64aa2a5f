// The real game's start, from process start to its first drawn frame of
// "Game": each run starts the `popit` program beside this one, exactly as a
// player's start does (settings, store, local services, web, the game's own
// scenes; in a window, the window module, SDL and the GL context), with
// `--until-scene Game`, which says "drawn Game" once that frame has been
// drawn, or in a window swapped to the screen.
//
//   Scripted: `--frames N`, every frame 1/60 s of game time with no waiting,
//             which leaves what the start itself costs;
//   Paced:    the game's own real-time loop, so the loading screen's 0.3 s
//             is real time, as for a player.
//
// Every run uses one data folder, made by a first run before the timing, so
// these are a player's ordinary starts, not a first install.
// BM_WindowAndGlContext is the window with its GL context alone, in a child
// of this program that does nothing else: what the windowed start spends
// before the game.
// The windowed ones need a display:
//   LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_game_startup
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "backends/desktop/Process.h"
#include "backends/sdl/Window.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

std::filesystem::path here() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
}

std::filesystem::path dataDir() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / ("popit-startup-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// The child for the window alone: opened, then said so.
int windowOnly() {
  engine::Runtime engine;
  auto window = backends::sdl::openWindow(engine, {});
  if (!window) {
    std::fprintf(stderr, "%s\n", window.error().c_str());
    return 1;
  }
  std::fputs("drawn Game\n", stdout);
  std::fflush(stdout);
  return 0;
}

// Runs `args` and returns the seconds until it says "drawn Game".
double timeRun(const std::vector<std::string>& args, bool& ok) {
  backends::desktop::Process child;
  auto start = Clock::now();
  std::optional<std::string> line;
  if (child.start(args, {.captureOutput = true})) {
    // Anything else the game prints comes first.
    for (int i = 0; i < 100 && (line = child.readLine(std::chrono::seconds(60))) && *line != "drawn Game"; ++i) {
    }
  }
  auto end = Clock::now();
  ok = line && *line == "drawn Game";
  child.wait(std::chrono::seconds(10));
  return std::chrono::duration<double>(end - start).count();
}

std::vector<std::string> popitArgs(bool headless, bool scripted) {
  std::vector<std::string> a{(here() / "popit").string(), "--until-scene", "Game", "--data-dir", dataDir().string()};
  if (headless) a.push_back("--headless");
  if (scripted) a.insert(a.end(), {"--frames", "100000"});
  return a;
}

void runBench(benchmark::State& state, const std::vector<std::string>& args) {
  bool ok = false;
  timeRun(args, ok);  // the data folder's first run, not timed
  if (!ok) {
    state.SkipWithError("no first frame of Game (a window needs a display)");
    return;
  }
  double fastest = 1e9;
  for (auto _ : state) {
    double seconds = timeRun(args, ok);
    if (!ok) {
      state.SkipWithError("no first frame of Game");
      return;
    }
    state.SetIterationTime(seconds);
    fastest = std::min(fastest, seconds);
  }
  // On a shared machine the fastest run is the one least held up by others.
  state.counters["min_ms"] = fastest * 1000;
}

void BM_GameDrawnHeadlessScripted(benchmark::State& state) { runBench(state, popitArgs(true, true)); }
void BM_GameDrawnHeadlessPaced(benchmark::State& state) { runBench(state, popitArgs(true, false)); }
void BM_GameDrawnWindowedScripted(benchmark::State& state) { runBench(state, popitArgs(false, true)); }
void BM_GameDrawnWindowedPaced(benchmark::State& state) { runBench(state, popitArgs(false, false)); }
void BM_WindowAndGlContext(benchmark::State& state) { runBench(state, {"/proc/self/exe", "--window-only"}); }
BENCHMARK(BM_GameDrawnHeadlessScripted)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrawnHeadlessPaced)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrawnWindowedScripted)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GameDrawnWindowedPaced)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowAndGlContext)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--window-only") == 0) return windowOnly();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(dataDir(), ec);
  return 0;
}
