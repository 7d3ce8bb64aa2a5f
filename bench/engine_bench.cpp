// The engine's speed: one frame of a busy scene, and durable store writes.
// Build with -DCMAKE_BUILD_TYPE=Release in a build folder of its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// ---- one frame ----

struct Ticker : Component {
  POPIT_COMPONENT(Ticker)
  long frames = 0;
  void start() override { startRoutine(loop()); }
  Routine loop() {
    for (;;) {
      ++frames;
      co_await NextFrame{};
    }
  }
};

struct Pressable : Component {
  POPIT_COMPONENT(Pressable)
  int over = 0, down = 0;
  void onPointerOver() override { ++over; }
  void onPointerDown() override { ++down; }
};

// 1,000 objects in 10 groups of 100: every other one has a box collider (500
// in all, a 25 x 20 wall filling the camera's view), and 100 run a routine.
void buildBusyScene(Scene& s) {
  auto& cam = s.addRoot("Main Camera");
  cam.transform.setLocalPosition({0, 0, -20});
  cam.add<Camera>();
  int n = 0;
  for (int g = 0; g < 10; ++g) {
    auto& group = s.addRoot("Group" + std::to_string(g));
    for (int i = 0; i < 100; ++i, ++n) {
      auto& o = group.addChild("Item" + std::to_string(i));
      if (n % 2 == 0) {
        int cell = n / 2;
        o.transform.setLocalPosition({(cell % 25 - 12) * 0.9f, (cell / 25 - 10) * 1.6f, 0.0f});
        o.transform.setLocalScale({0.9f, 1.6f, 0.8f});  // no gaps: the finger is always over one
        o.add<BoxCollider>();
        o.add<Pressable>();
      } else {
        o.transform.setLocalPosition({0.0f, 0.0f, 5.0f + i * 0.01f});
      }
      if (n % 10 == 1) o.add<Ticker>();
    }
  }
}

void BM_EngineFrame(benchmark::State& state) {
  Runtime engine;
  engine.registerScene("Busy", buildBusyScene);
  engine.openScene("Busy");
  Vec2 screen = engine.screenSize();
  engine.pointer().moveTo(screen * 0.5f);
  engine.pointer().press();
  engine.frame(1.0f / 60.0f);  // first starts and the press
  long i = 0;
  for (auto _ : state) {
    // The held finger sweeps across the wall of colliders.
    float t = static_cast<float>(i++ % 600) / 600.0f;
    engine.pointer().moveTo({screen.x * (0.1f + 0.8f * t), screen.y * (0.5f + 0.3f * std::sin(t * 6.28f))});
    engine.frame(1.0f / 60.0f);
  }
  long frames = 0, overs = 0;
  for (auto* r : engine.allRoots()) {
    std::vector<Ticker*> ts;
    r->getInChildren(ts);
    for (auto* t : ts) frames += t->frames;
    std::vector<Pressable*> ps;
    r->getInChildren(ps);
    for (auto* p : ps) overs += p->over;
  }
  if (frames < 100 * static_cast<long>(state.iterations()) || overs < static_cast<long>(state.iterations()))
    state.SkipWithError("the routines or the pointer did not run every frame");
  state.counters["routine_steps"] = static_cast<double>(frames);
}
// On a shared machine the fastest of several runs is the engine's own cost.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", fastest);

// ---- the store ----

// A folder for the store's file on the disk the data folder is on: under the
// build folder (not /tmp, which may be memory), unless POPIT_BENCH_DIR says.
fs::path storeFolder() {
  if (const char* d = std::getenv("POPIT_BENCH_DIR"); d && *d) return d;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return (ec ? fs::current_path() : exe.parent_path()) / "bench-tmp";
}

// The device of a path, or of its nearest existing parent.
dev_t deviceOf(fs::path p) {
  struct stat st;
  while (::stat(p.c_str(), &st) != 0 && p.has_parent_path() && p != p.parent_path()) p = p.parent_path();
  return st.st_dev;
}

struct StoreFile {
  Runtime engine;  // takes any log lines
  fs::path dir = storeFolder();
  fs::path file = dir / "bench-prefs.sqlite3";
  std::unique_ptr<PreferenceStore> store;
  explicit StoreFile(benchmark::State& state) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    for (auto suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
    store = openSqlitePrefs(file);
    if (!engine.log().lines().empty()) state.SkipWithError(engine.log().lines().front().c_str());
  }
  ~StoreFile() {
    store.reset();
    std::error_code ec;
    for (auto suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix, ec);
  }
};

void BM_StoreWrite(benchmark::State& state) {
  StoreFile f(state);
  int32_t v = 0;
  for (auto _ : state)
    if (!f.store->setInt("PopCount", ++v)) state.SkipWithError("a write failed");
}
// A durable write mostly waits for the disk: wall time is what counts.
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", fastest);

void BM_StoreTransaction500(benchmark::State& state) {
  StoreFile f(state);
  std::vector<std::string> keys;
  for (int i = 0; i < 500; ++i) keys.push_back("toy_" + std::to_string(i) + "_part");
  int32_t v = 0;
  for (auto _ : state) {
    PrefsTransaction t(*f.store);
    for (auto& k : keys) f.store->setInt(k, ++v);
    if (!t.commit()) state.SkipWithError("a group failed");
  }
  state.counters["writes/s"] =
      benchmark::Counter(500.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StoreTransaction500)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);

// The floor under a durable write: 4 KiB written in place and synced, in the
// same folder. A store write costs about this plus its own work.
void BM_DiskSync(benchmark::State& state) {
  fs::path dir = storeFolder();
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::path file = dir / "bench-sync";
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    state.SkipWithError("cannot create the file");
    return;
  }
  std::vector<char> page(4096, 'x');
  if (::pwrite(fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size())) state.SkipWithError("write");
  ::fsync(fd);
  for (auto _ : state) {
    if (::pwrite(fd, page.data(), page.size(), 0) != static_cast<ssize_t>(page.size()) || ::fdatasync(fd) != 0)
      state.SkipWithError("write or sync failed");
  }
  ::close(fd);
  fs::remove(file, ec);
}
BENCHMARK(BM_DiskSync)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", fastest);

}  // namespace

int main(int argc, char** argv) {
  fs::path dir = storeFolder();
  std::error_code ec;
  fs::create_directories(dir, ec);
  benchmark::AddCustomContext("store_folder", dir.string());
  benchmark::AddCustomContext("store_on_data_folder_disk", deviceOf(dir) == deviceOf(dataDir()) ? "yes" : "no");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
