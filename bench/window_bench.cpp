// The window's speed: frames per second and the renderer's CPU time for a
// play screen holding a 120-bubble toy (24-segment domes), the same for the
// real "Game" scene's play screen with a 120-bubble toy swept by a held
// finger, and the time from the frame of a press to its pop reaching the mixer. Needs a display; run
// under Xvfb with software OpenGL:
//   LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1200x2000x24" build/bench_window_bench
// With no sound card, SDL's dummy audio driver stands in (it takes buffers
// on the same schedule). `--shots=DIR` also saves a screenshot of each size.
// Software GL draws without multisampling unless POPIT_MSAA=4 asks for it.
// `process_cpu_ms` is the CPU time of every thread (software GL rasterizes on
// its own threads), which a busy machine does not inflate as it does fps.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>
#include <sys/resource.h>

#include "../tests/support/WindowScenes.h"
#include "RealGameSweep.h"
#include "backends/sdl/MixerAudio.h"
#include "backends/sdl/WindowDriver.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Audio.h"

namespace {

using namespace engine;
namespace sdl = backends::sdl;
std::string g_shots;

// CPU time of every thread of the process: the work software GL does on its
// rasterizer threads counts too, however busy the machine is.
double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::unique_ptr<sdl::WindowDriver> openAt(Engine& engine, int w, int h, benchmark::State& state) {
  sdl::WindowOptions o;
  o.width = w;
  o.height = h;
  o.vsync = false;  // measure what the frame costs, not the display's rate
  auto d = sdl::WindowDriver::open(engine, o);
  if (!d) {
    state.SkipWithError(d.error().c_str());
    return nullptr;
  }
  return std::move(*d);
}

// What the renderer did over the frames of a run, reported as its counters.
struct RenderTally {
  double renderMs = 0, buildMs = 0, listMs = 0, submitMs = 0, maxRenderMs = 0;
  long frames = 0;
  double cpu0 = processCpuMs();
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();

  void add(const sdl::WindowDriver& driver) {
    const auto& s = driver.renderStats();
    renderMs += s.totalMs();
    buildMs += s.buildMs;
    listMs += s.listMs;
    submitMs += s.submitMs;
    maxRenderMs = std::max(maxRenderMs, s.totalMs());
    ++frames;
  }
  void report(benchmark::State& state, const sdl::WindowDriver& driver) const {
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const auto& s = driver.renderStats();
    state.counters["fps"] = frames / seconds;
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu0) / frames;
    state.counters["render_cpu_ms"] = renderMs / frames;
    state.counters["render_cpu_max_ms"] = maxRenderMs;
    state.counters["build_ms"] = buildMs / frames;
    state.counters["list_ms"] = listMs / frames;  // the draw list, part of build_ms
    state.counters["submit_ms"] = submitMs / frames;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["state_changes"] = s.stateChanges;
    state.counters["mesh_instances"] = s.meshInstances;
    state.counters["triangles"] = s.meshTriangles;
    state.counters["culled"] = s.culled;
    state.counters["msaa"] = driver.samples();
    state.counters["software_gl"] = driver.softwareGl();
    Vec2 d = driver.drawableSize();
    state.SetLabel(std::to_string(int(d.x)) + "x" + std::to_string(int(d.y)));
  }
};

void saveShot(Engine& engine, sdl::WindowDriver& driver, const std::string& name, int w, int h) {
  if (g_shots.empty()) return;
  auto shot =
      driver.screenshot(engine, g_shots + "/" + name + "_" + std::to_string(w) + "x" + std::to_string(h) + ".png");
  if (!shot) std::fprintf(stderr, "%s\n", shot.error().c_str());
}

void BM_PlayScreen120Bubbles(benchmark::State& state) {
  int w = int(state.range(0)), h = int(state.range(1));
  Runtime engine;
  auto driver = openAt(engine, w, h, state);
  if (!driver) return;
  windowtest::PlayScene play;
  engine.registerScene("Play", [&](Scene& s) { windowtest::buildPlayScene(s, play, 10, 12, 24); });
  engine.openScene("Play");
  for (int i = 0; i < 30; ++i) driver->step(engine, 1.0f / 60);

  size_t next = 0;
  RenderTally tally;
  for (auto _ : state) {
    // A finger passing over the toy: a bubble changes face each frame, over
    // the first half of the toy, so that pressed and raised ones both show.
    size_t half = play.bubbles.size() / 2;
    windowtest::press(*play.bubbles[next % half], (next / half) % 2 == 0);
    ++next;
    play.counter->text = "Pops <size=72>" + std::to_string(next) + "</size>";
    driver->step(engine, 1.0f / 60);
    tally.add(*driver);
  }
  tally.report(state, *driver);
  saveShot(engine, *driver, "play", w, h);
}
BENCHMARK(BM_PlayScreen120Bubbles)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->UseRealTime();

// The real play screen: the "Game" scene as `popit` opens it, with a toy of
// 120 bubbles made by the game's own recipe under Canvas/Gameplay/ModelsArea
// and a held finger sweeping every bubble centre, three frames a bubble.
void BM_RealGamePlayScreen(benchmark::State& state) {
  int w = int(state.range(0)), h = int(state.range(1));
  Runtime engine;
  auto driver = openAt(engine, w, h, state);
  if (!driver) return;
  benchsupport::RealGame game(engine, 12, 10);
  if (!game.toy()) {
    state.SkipWithError("no toy was opened under Canvas/Gameplay/ModelsArea");
    return;
  }
  std::vector<Vec2> points = game.sweep();
  for (int i = 0; i < 30; ++i) driver->step(engine, 1.0f / 60);
  auto* audio = dynamic_cast<RecordingAudio*>(&engine.audio());
  size_t i = 0;
  RenderTally tally;
  for (auto _ : state) {
    engine.pointer().moveTo(points[(i / 3) % points.size()]);
    engine.pointer().press();
    driver->step(engine, 1.0f / 60);
    tally.add(*driver);
    if (++i % 1024 == 0 && audio) audio->played.clear();  // keep the recording from growing without end
  }
  tally.report(state, *driver);
  saveShot(engine, *driver, "game", w, h);
}
BENCHMARK(BM_RealGamePlayScreen)->Args({540, 960})->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

// The game left alone in its window, as a player leaves it between touches:
// the menu (0) or a toy opened from it (1), run by the game's own real-time
// loop for POPIT_REST_SECONDS (60) seconds. The window is the player's
// (vsync asked for; under Xvfb it does not hold, so the loop paces itself).
// `cpu_percent` is the process's CPU time of every thread over the run, as
// a share of one core. POPIT_REST_EVERY_FRAME=1 runs the loop the game had
// before it drew on demand, for comparison: every frame drawn and presented,
// one after the other.
// A resting loop sleeps until input: an event pushed at `seconds` from now
// wakes it, so the run ends on time.
std::thread wakeIn(double seconds) {
  return std::thread([seconds] {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    SDL_Event e{};
    e.type = SDL_USEREVENT;
    SDL_PushEvent(&e);
  });
}

void BM_RestingWindow(benchmark::State& state) {
  Runtime engine;
  auto opened = sdl::WindowDriver::open(engine, {});
  if (!opened) {
    state.SkipWithError(opened.error().c_str());
    return;
  }
  auto driver = std::move(*opened);
  benchsupport::GameDriver game{engine};
  game.toMenu();
  if (state.range(0) == 1) game.tap("Canvas/Menu/Toys/Grid/Toy0");
  // Settled: the screen's fades and the toy's entrance are over.
  std::thread settle = wakeIn(3.05);
  engine::runRealTime(engine, *driver, [t0 = nowNs()] { return nowNs() - t0 < 3'000'000'000LL; });
  settle.join();
  const char* env = std::getenv("POPIT_REST_SECONDS");
  const double seconds = env ? std::atof(env) : 60.0;
  for (auto _ : state) {
    const long long drawn0 = driver->framesDrawn(), skipped0 = driver->framesSkipped();
    const double cpu0 = processCpuMs();
    const int64_t t0 = nowNs();
    auto more = [&] { return double(nowNs() - t0) < seconds * 1e9; };
    if (const char* every = std::getenv("POPIT_REST_EVERY_FRAME"); every && *every == '1') {
      for (int64_t last = t0; more();) {
        const int64_t now = nowNs();
        driver->redrawNext();
        driver->step(engine, std::min(float(now - last) / 1e9f, 0.1f));
        last = now;
      }
    } else {
      std::thread end = wakeIn(seconds + 0.05);
      engine::RestTally tally;
      engine::runRealTime(engine, *driver, more, &tally);
      end.join();
      state.counters["frames_per_min"] = double(tally.frames) * 60.0 / (double(nowNs() - t0) / 1e9);
      state.counters["rests"] = double(tally.rests);
    }
    const double wall = double(nowNs() - t0) / 1e9;
    state.counters["cpu_percent"] = (processCpuMs() - cpu0) / 10.0 / wall;
    state.counters["drawn_per_min"] = double(driver->framesDrawn() - drawn0) * 60.0 / wall;
    state.counters["skipped_per_min"] = double(driver->framesSkipped() - skipped0) * 60.0 / wall;
  }
  state.SetLabel(state.range(0) == 1 ? "resting toy" : "menu");
}
BENCHMARK(BM_RestingWindow)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// Plays the pop on the pointer's press, as a bubble's detector does.
class PopOnPress : public Component {
 public:
  POPIT_COMPONENT(PopOnPress)
  void onPointerDown() override {
    playedNs = nowNs();
    if (auto* s = source.get()) s->playOneShot(clip);
  }
  Ref<AudioSource> source;
  std::shared_ptr<AudioClip> clip;
  int64_t playedNs = 0;
};

std::shared_ptr<AudioClip> popClip() {
  auto c = std::make_shared<AudioClip>();
  c->name = "pop";
  c->frequency = 48000;
  c->channels = 1;
  for (int i = 0; i < 48000 * 40 / 1000; ++i) {
    float t = i / 48000.0f;
    c->samples.push_back(0.6f * std::exp(-t * 90.0f) * std::sin(2 * 3.14159f * (900.0f - 6000.0f * t) * t));
  }
  return c;
}

void BM_PressToPopLatency(benchmark::State& state) {
  Runtime engine;
  auto audio = sdl::MixerAudio::open();
  if (!audio) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    audio = sdl::MixerAudio::open();
  }
  if (!audio) {
    state.SkipWithError(audio.error().c_str());
    return;
  }
  sdl::MixerAudio* mixer = audio->get();
  engine.setAudio(std::move(*audio));
  auto driver = openAt(engine, 540, 960, state);
  if (!driver) return;
  windowtest::PlayScene play;
  PopOnPress* pop = nullptr;
  auto clip = popClip();
  engine.registerScene("Play", [&](Scene& s) {
    windowtest::buildPlayScene(s, play, 10, 12, 24);
    auto& src = s.addRoot("PopSource").add<AudioSource>();
    pop = &play.bubbles[55]->add<PopOnPress>();
    pop->source = refOf(&src);
    pop->clip = clip;
  });
  engine.openScene("Play");
  for (int i = 0; i < 10; ++i) driver->step(engine, 1.0f / 60);
  Vec2 at = play.bubbles[55]->get<BoxCollider>()->screenRect(*Camera::main(), engine.screenSize()).center();

  double total = 0, toPlay = 0, worst = 0, best = 1e9;
  long n = 0;
  for (auto _ : state) {
    // Start from silence, with a silent buffer mixed after the last pop.
    while (mixer->playingChannels() > 0) driver->step(engine, 1.0f / 60);
    long long mixed = mixer->buffersMixed();
    while (mixer->buffersMixed() < mixed + 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
    int64_t onsetBefore = mixer->lastOnsetNs();
    // A finger does not wait for the sound card: press at any point of its buffer period.
    std::this_thread::sleep_for(std::chrono::microseconds((n * 7919) % 10667));

    engine.pointer().moveTo(at);
    engine.pointer().press();
    int64_t pressFrame = nowNs();  // the frame that reads the press begins
    driver->step(engine, 1.0f / 60);
    int64_t deadline = nowNs() + 500'000'000;
    while (mixer->lastOnsetNs() == onsetBefore && nowNs() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    if (mixer->lastOnsetNs() == onsetBefore) {
      state.SkipWithError("the pop never reached the mixer");
      return;
    }
    double ms = (mixer->lastOnsetNs() - pressFrame) / 1e6;
    total += ms;
    toPlay += (pop->playedNs - pressFrame) / 1e6;
    worst = std::max(worst, ms);
    best = std::min(best, ms);
    ++n;
    engine.pointer().release();
    driver->step(engine, 1.0f / 60);
  }
  state.counters["press_to_mixer_ms"] = total / n;
  state.counters["press_to_mixer_max_ms"] = worst;
  state.counters["press_to_mixer_min_ms"] = best;
  state.counters["press_to_play_call_ms"] = toPlay / n;
  state.counters["buffer_ms"] = 1000.0 * mixer->bufferFrames() / sdl::MixerAudio::kFrequency;
  const char* drv = std::getenv("SDL_AUDIODRIVER");
  state.SetLabel(std::string("audio driver: ") + (drv ? drv : "default"));
}
BENCHMARK(BM_PressToPopLatency)->Iterations(60)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--shots=", 0) == 0)
      g_shots = a.substr(8);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
