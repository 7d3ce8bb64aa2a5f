// From process start to the first drawn frame of "Game": this program starts
// copies of itself, each of which opens the first scene, runs frames until
// the first frame of "Game" has been drawn and then says so on its stdout.
//
//   paced:    frames follow the real clock at 60 Hz, so the first scene's
//             0.3 s of game time is real time, as on a phone;
//   scripted: every frame is 1/60 s of game time with no waiting, which
//             leaves what the start itself costs.
//
// The windowed ones open the game's window (OpenGL, SDL_mixer) and count the
// frame as drawn once it has been swapped to the screen. They need a display:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_startup
//
// BM_OpenGameScene measures the build and the first frame of "Game" alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "../tests/support/StartupScenes.h"
#include "backends/desktop/Process.h"
#include "backends/sdl/Window.h"
#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"

using namespace game;

extern char** environ;

namespace {

using game::MainLoading;

using Clock = std::chrono::steady_clock;

// The child: returns its exit code.
int runChild(bool paced, bool windowed) {
  engine::Runtime engine;
  std::unique_ptr<engine::FrameDriver> driver;
  if (windowed) {
    backends::sdl::WindowOptions options;
    options.vsync = false;  // paced below, the same way in both back ends
    auto window = backends::sdl::openWindow(engine, options);
    if (!window) {
      std::fprintf(stderr, "%s\n", window.error().c_str());
      return 1;
    }
    driver = std::move(*window);
  } else {
    driver = std::make_unique<engine::HeadlessDriver>();
  }
  startuptest::registerStartupScenes(engine);
  bool drawn = false;
  engine.onPhase = [&](engine::Phase p) {
    if (p == engine::Phase::Draw && engine.scene().name() == MainLoading::kGameScene) drawn = true;
  };
  engine.openScene(startuptest::kFirstScene);
  const auto frameLength = std::chrono::microseconds(16667);
  auto last = Clock::now();
  auto next = last + frameLength;
  for (int i = 0; i < 100000 && !drawn; ++i) {
    float elapsed = 1.0f / 60;
    if (paced) {
      std::this_thread::sleep_until(next);
      next += frameLength;
      auto now = Clock::now();
      elapsed = std::chrono::duration<float>(now - last).count();
      last = now;
    }
    if (!driver->step(engine, elapsed)) break;
    // As the game does: the sound card opens after the first frame, during the first scene's wait.
    if (windowed && i == 0) {
      if (auto audio = backends::sdl::openAudio()) engine.setAudio(std::move(*audio));
    }
  }
  if (!drawn) return 1;
  std::fputs("drawn\n", stdout);
  std::fflush(stdout);
  driver.reset();  // the window goes before the engine
  return 0;
}

// Starts a child and returns the seconds until it reports the drawn frame.
double timeChild(const char* mode, bool& ok) {
  backends::desktop::Process child;
  auto start = Clock::now();
  std::optional<std::string> line;
  if (child.start({"/proc/self/exe", std::string("--child=") + mode}, {.captureOutput = true}))
    line = child.readLine(std::chrono::seconds(60));
  auto end = Clock::now();
  ok = line && *line == "drawn";
  child.wait(std::chrono::seconds(10));
  return std::chrono::duration<double>(end - start).count();
}

void childBench(benchmark::State& state, const char* mode) {
  for (auto _ : state) {
    bool ok = false;
    double seconds = timeChild(mode, ok);
    if (!ok) {
      state.SkipWithError("the child did not reach the first frame of Game");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.counters["cores"] = double(std::thread::hardware_concurrency());
}

void BM_ProcessStartToGameDrawnHeadlessPaced(benchmark::State& state) { childBench(state, "paced"); }
void BM_ProcessStartToGameDrawnHeadlessScripted(benchmark::State& state) { childBench(state, "scripted"); }
void BM_ProcessStartToGameDrawnWindowedPaced(benchmark::State& state) { childBench(state, "window-paced"); }
void BM_ProcessStartToGameDrawnWindowedScripted(benchmark::State& state) { childBench(state, "window-scripted"); }
BENCHMARK(BM_ProcessStartToGameDrawnHeadlessPaced)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartToGameDrawnHeadlessScripted)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartToGameDrawnWindowedPaced)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessStartToGameDrawnWindowedScripted)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_OpenGameScene(benchmark::State& state) {
  engine::Runtime engine;
  startuptest::registerStartupScenes(engine);
  for (auto _ : state) {
    engine.openScene(MainLoading::kGameScene);
    engine.frame(1.0f / 60);
  }
}
BENCHMARK(BM_OpenGameScene)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strncmp(argv[1], "--child=", 8) == 0) {
    std::string mode = argv[1] + 8;
    bool windowed = mode.rfind("window-", 0) == 0;
    if (windowed) mode = mode.substr(7);
    return runChild(mode == "paced", windowed);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
