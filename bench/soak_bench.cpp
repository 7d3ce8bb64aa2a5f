// An hour of play on the real "Game" scene, in simulated frames: toys popped
// through their flips in relax mode, adventure levels won and lost, the top
// countries opened, all against the local services on loopback with the
// store on disk. What must stay flat is sampled every ten minutes of game
// time: the game's memory, its open files and sockets, the services' memory
// and the data folder. POPIT_SOAK_MINUTES shortens (or lengthens) the hour.
//   build/bench_soak_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/LocalServices.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Web.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/play/AdventureGameHandler.h"
#include "game/play/PopsGameHandler.h"
#include "game/shell/GameSettings.h"
#include "game/toy/AllPopChecker.h"
#include "game/toy/PopCheck.h"
#include "game/toy/PopCountHandler.h"
#include "support/TempDir.h"

namespace {

using namespace engine;
using namespace game;
namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60;

// Resident memory of a process, in megabytes.
double residentMb(int pid) {
  std::ifstream in("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct Handles {
  int files = 0, sockets = 0;
};
Handles openHandles() {
  Handles h;
  std::error_code ec;
  for (auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
    ++h.files;
    if (fs::read_symlink(e.path(), ec).string().rfind("socket:", 0) == 0) ++h.sockets;
  }
  return h;
}

struct Folder {
  int files = 0;
  double mb = 0;
  std::string largest;
  double largestMb = 0;
};
Folder folderSize(const fs::path& dir) {
  Folder f;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file(ec)) {
      ++f.files;
      double mb = double(e.file_size(ec)) / (1024.0 * 1024.0);
      f.mb += mb;
      if (mb > f.largestMb) {
        f.largestMb = mb;
        f.largest = e.path().filename().string();
      }
    }
  return f;
}

struct Soak {
  testing_support::TempDir data;
  app::LocalServices services;
  Runtime game;
  double gameSeconds = 0;
  long long pops = 0;  // as the game counted them, before each hand-over

  // As `popit` starts: the store on disk, the web, the local services; then
  // past the loading cover and the welcome into the menu.
  bool start() {
    game.setPrefs(openSqlitePrefs(prefsFile(data.path())));
    game.setWeb(makeCurlWeb());
    if (auto r = services.start(game::settings(game), data.path()); !r)
      std::fprintf(stderr, "soak: %s\n", r.error().c_str());
    content::registerGameScenes(game);
    game.openScene(content::kFirstScene);
    wait(2.0);
    tap("Canvas/LoadingArea/LoadingFinishButton");
    tap("Canvas/WelcomePanel/Card/Close");
    return services.running() && game.find("Canvas/Menu") && game.find("Canvas/Menu")->activeSelf();
  }
  Engine& engine() { return game; }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void frame() {
    engine().frame(kFrame);
    gameSeconds += kFrame;
  }
  void tap(const std::string& path) {
    Object* o = engine().find(path);
    if (!o || !o->activeInHierarchy()) return;
    engine().pointer().moveTo(uiScreenRect(engine(), *o).center());
    engine().pointer().press();
    frame();
    engine().pointer().release();
    frame();
  }
  // A held finger over every bubble of the side facing the player.
  void popSide(AllPopChecker* toy) {
    if (!toy) return;
    for (auto& pop : toy->AllPops) {
      auto* col = pop->object().get<BoxCollider>();
      if (!col || !Camera::main()) continue;
      engine().pointer().moveTo(col->screenRect(*Camera::main(), engine().screenSize()).center());
      engine().pointer().press();
      frame();
    }
    engine().pointer().release();
    frame();
  }
  // Waits in game time while replies come in from the services.
  void wait(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      frame();
      if (int(t / kFrame) % 30 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }

  void relax(int toy) {
    tap("Canvas/Menu/Toys/Grid/Toy" + std::to_string(toy));
    for (int flip = 0; flip < 4; ++flip) {
      popSide(PopsGameHandler::Instance ? PopsGameHandler::Instance->current_pop_parent.get() : nullptr);
      wait(1.3);
    }
    pops += PopCountHandler::popCount;
    tap("Canvas/Gameplay/TopBar/HomeButton");
    tap("Canvas/Gameplay/StopRelaxing/Card/GoHome");
    wait(1.0);
  }
  void adventure() {
    tap("Canvas/Menu/Adventure");
    for (int level = 0; level < 3; ++level) {
      auto* adv = AdventureGameHandler::Instance.get();
      for (int side = 0; side < 2 && adv; ++side) {
        popSide(adv->current_pop_parent.get());
        wait(1.3);
      }
    }
    wait(32.0);  // the next level's clock runs out
    pops += PopCountHandler::popCount;
    tap("Canvas/Gameplay/GameOverPanel/Card/GoHome");
    wait(1.0);
  }
  void topCountries() {
    tap("Canvas/Menu/Leaderboard");
    wait(3.0);
    tap("Canvas/LeaderboardPanel/Close");
    wait(0.5);
  }
};

void BM_SoakHourOfPlay(benchmark::State& state) {
  const char* env = std::getenv("POPIT_SOAK_MINUTES");
  const double minutes = env ? std::atof(env) : 60.0;
  for (auto _ : state) {
    Soak soak;
    if (!soak.start()) {
      state.SkipWithError("the local services did not start");
      return;
    }
    struct Sample {
      double rss, servicesRss;
      Handles handles;
      Folder folder;
      size_t logLines;
    };
    auto sample = [&] {
      return Sample{residentMb(0), residentMb(soak.services.pid()), openHandles(), folderSize(soak.data.path()),
                    soak.engine().log().lines().size()};
    };
    auto print = [&](const Sample& s) {
      std::fprintf(stderr,
                   "soak: %5.1f min  game %6.1f MB  services %5.1f MB  files %3d  sockets %2d  data %3d files "
                   "%6.2f MB (largest %s, %.2f MB)  log %zu lines  pops %lld\n",
                   soak.gameSeconds / 60.0, s.rss, s.servicesRss, s.handles.files, s.handles.sockets, s.folder.files,
                   s.folder.mb, s.folder.largest.c_str(), s.folder.largestMb, s.logLines, soak.pops);
    };
    Sample first{};
    bool haveFirst = false;
    double peak = 0, nextSample = 0;
    int cycle = 0;
    while (soak.gameSeconds < minutes * 60.0) {
      soak.relax(cycle % 3);
      soak.adventure();
      soak.topCountries();
      ++cycle;
      Sample s = sample();
      if (s.rss > peak) peak = s.rss;
      // The first sample after one cycle: caches and pools are warm by then.
      if (!haveFirst) {
        first = s;
        haveFirst = true;
      }
      if (soak.gameSeconds >= nextSample) {
        print(s);
        nextSample += 600.0;
      }
    }
    Sample last = sample();
    print(last);
    state.counters["game_minutes"] = soak.gameSeconds / 60.0;
    state.counters["cycles"] = cycle;
    state.counters["rss_first_MB"] = first.rss;
    state.counters["rss_last_MB"] = last.rss;
    state.counters["rss_peak_MB"] = peak;
    state.counters["services_first_MB"] = first.servicesRss;
    state.counters["services_last_MB"] = last.servicesRss;
    state.counters["fds_first"] = first.handles.files;
    state.counters["fds_last"] = last.handles.files;
    state.counters["sockets_first"] = first.handles.sockets;
    state.counters["sockets_last"] = last.handles.sockets;
    state.counters["data_MB_first"] = first.folder.mb;
    state.counters["data_MB_last"] = last.folder.mb;
    state.counters["pops"] = double(soak.pops);
  }
}
BENCHMARK(BM_SoakHourOfPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
