// Pictures decoded off the main thread while the real "Game" scene plays:
// a 12-megapixel phone photo picked for the designer's background, from the
// pick's answer to the frame that shows it, with the longest frame meanwhile;
// and the largest picture the pixel budget lets in (a 16-megapixel PNG shown
// behind the play screen), its peak memory and the longest frame while it
// decodes. Also the decodes alone at the sizes the game shows.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>
#include <turbojpeg.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RealGameSweep.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/device/Services.h"
#include "engine/media/ImageDecode.h"
#include "engine/media/PictureLoader.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"
#include "game/creation/FilePickHandler.h"
#include "game/creation/PopCreationHandler.h"
#include "support/RecordingServices.h"

namespace {

using namespace engine;
using namespace game;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using benchsupport::kFrame;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct BenchDir {
  fs::path path = fs::temp_directory_path() / ("popit-picture-bench-" + std::to_string(std::random_device{}()));
  BenchDir() { fs::create_directories(path); }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// Smooth shading with sensor noise, so that it compresses about as a photo does.
std::vector<uint8_t> photoPixels(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * size_t(h) * 4);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &px[(size_t(y) * size_t(w) + size_t(x)) * 4];
      p[0] = uint8_t(std::clamp(x * 255 / w + noise(rng), 0, 255));
      p[1] = uint8_t(std::clamp(y * 255 / h + noise(rng), 0, 255));
      p[2] = uint8_t(std::clamp((x + y) * 128 / (w + h) + noise(rng), 0, 255));
      p[3] = 255;
    }
  return px;
}

std::string writePhotoJpeg(const fs::path& dir, int w, int h) {
  auto px = photoPixels(w, h);
  tjhandle tj = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(tj, px.data(), w, 0, h, TJPF_RGBA, &out, &size, TJSAMP_420, 90, 0);
  auto path = (dir / "IMG_0001.jpg").string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<char*>(out), std::streamsize(size));
  tjFree(out);
  tjDestroy(tj);
  return path;
}

std::string writePhotoPng(const fs::path& dir, int w, int h) {
  auto px = photoPixels(w, h);
  auto path = (dir / "largest.png").string();
  stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4);
  return path;
}

// Resident memory now and its high-water mark since the last reset, in MB.
double statusMb(const char* key) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::string(key).size())) / 1024.0;
  return 0;
}
void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

// The real game's designer, opened from the menu, with a picker the bench answers.
struct RealGame {
  Runtime engine;
  testing_support::ScriptedPicker* picker = &testing_support::installScriptedPicker(engine.services());
  benchsupport::GameDriver driver{engine};

  RealGame() {
    driver.toMenu();
    driver.tap("Canvas/Menu/Create");
    driver.frames(30);
  }
  Image* preview() {
    auto* designer = FilePickHandler::Instance ? FilePickHandler::Instance->pop_handler.get() : nullptr;
    return designer ? designer->CreationPageSprite.get() : nullptr;
  }
};

// Frames as the game runs them (back to back, the worker on another core)
// until `done`; the longest frame is kept.
template <typename Done>
Clock::duration playUntil(Engine& engine, Done done, double& longestMs, int& frames) {
  auto start = Clock::now();
  while (!done() && Clock::now() - start < std::chrono::seconds(10)) {
    auto t0 = Clock::now();
    engine.frame(kFrame);
    longestMs = std::max(longestMs, ms(Clock::now() - t0));
    ++frames;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return Clock::now() - start;
}

void BM_PhotoPickedToShown(benchmark::State& state) {
  BenchDir dir;
  auto path = writePhotoJpeg(dir.path, 4000, 3000);
  RealGame game;
  Image* preview = game.preview();
  if (!preview || !FilePickHandler::Instance) {
    state.SkipWithError("the designer did not open");
    return;
  }
  double longest = 0, total = 0;
  int frames = 0;
  for (auto _ : state) {
    preview->sprite = nullptr;
    FilePickHandler::Instance->onClickGallery();
    game.picker->answers.push_back(path);  // answered in the next frame's poll
    auto took = playUntil(
        game.engine, [&] { return preview->sprite && preview->sprite->texture; }, longest, frames);
    if (!preview->sprite) state.SkipWithError("the photo was not shown");
    total += ms(took);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  state.counters["picked_to_shown_ms"] = total / double(state.iterations());
  state.counters["longest_frame_ms"] = longest;
  state.counters["frames_per_pick"] = double(frames) / double(state.iterations());
  state.counters["file_MB"] = double(fs::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_PhotoPickedToShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// A 4096 x 4096 PNG (16 megapixels: the budget's largest) as the background
// of a saved toy's play, shown at the screen's side.
void BM_LargestBudgetPictureWhilePlaying(benchmark::State& state) {
  BenchDir dir;
  auto path = writePhotoPng(dir.path, 4096, 4096);
  RealGame game;
  double longest = 0, peak = 0, before = 0, total = 0;
  int frames = 0;
  for (auto _ : state) {
    before = statusMb("VmRSS:");
    resetPeak();
    auto request = game.engine.pictures().loadFile(path, FilePickHandler::kScreenSide);
    auto took = playUntil(
        game.engine, [&] { return request->done; }, longest, frames);
    if (!request->texture) state.SkipWithError(("not shown: " + request->error).c_str());
    peak = std::max(peak, statusMb("VmHWM:") - before);
    total += ms(took);
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  state.counters["decode_to_shown_ms"] = total / double(state.iterations());
  state.counters["peak_extra_MB"] = peak;
  state.counters["longest_frame_ms"] = longest;
  state.counters["file_MB"] = double(fs::file_size(path)) / (1024.0 * 1024.0);
}
BENCHMARK(BM_LargestBudgetPictureWhilePlaying)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The decode alone, on this thread: the 12-megapixel photo at its own size,
// the screen's side and the preview's.
void BM_DecodePhoto(benchmark::State& state) {
  BenchDir dir;
  auto path = writePhotoJpeg(dir.path, 4000, 3000);
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    auto t = decodeImage(bytes, "photo", int(state.range(0)));
    if (!t) state.SkipWithError(t.error().c_str());
    benchmark::DoNotOptimize(t);
  }
}
BENCHMARK(BM_DecodePhoto)->Arg(0)->Arg(2048)->Arg(512)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
