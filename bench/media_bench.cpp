// Painting a saved toy, and a large picture picked from the phone decoded
// and scaled for the designer's preview.
#include <benchmark/benchmark.h>
#include <stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/media/ImageFile.h"
#include "engine/runtime/Runtime.h"
#include "support/PaintingScene.h"

using namespace game;

namespace {

namespace fs = std::filesystem;

// A photo-like 2048 x 2048 PNG: smooth shading with sensor noise, so that it
// compresses about as badly as a real picture does.
std::string writePhotoPng(const fs::path& dir) {
  const int n = 2048;
  std::vector<uint8_t> px(size_t(n) * n * 4);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      uint8_t* p = &px[(size_t(y) * n + size_t(x)) * 4];
      p[0] = uint8_t(std::clamp(x / 8 + noise(rng), 0, 255));
      p[1] = uint8_t(std::clamp(y / 8 + noise(rng), 0, 255));
      p[2] = uint8_t(std::clamp((x + y) / 16 + noise(rng), 0, 255));
      p[3] = 255;
    }
  auto path = (dir / "photo 2048.png").string();
  stbi_write_png(path.c_str(), n, n, 4, px.data(), n * 4);
  return path;
}

void BM_DecodePickedPictureScaledTo512(benchmark::State& state) {
  auto dir = fs::temp_directory_path() / ("popit-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  auto path = writePhotoPng(dir);
  engine::Runtime engine;
  for (auto _ : state) {
    auto t = engine::loadImageFile(path, 512);
    if (!t || (*t)->width != 512) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(t);
  }
  state.counters["file_MB"] = double(fs::file_size(path)) / (1024.0 * 1024.0);
  fs::remove_all(dir);
}
BENCHMARK(BM_DecodePickedPictureScaledTo512)->Unit(benchmark::kMillisecond);

// A saved 100-slot toy painted onto its play template: the store reads, the
// four lists parsed and 1 + 5 x 100 catalogue lookups.
void BM_PaintSaved100SlotToy(benchmark::State& state) {
  testing_support::PaintingScene scene(20, 6, 4);
  auto toy = scene.addToy(100);
  std::string lists[4];
  for (int i = 0; i < 100; ++i)
    for (int g = 0; g < 4; ++g) lists[g] += std::to_string((i * 7 + g * 3) % 20) + "?";
  scene.saveToy(0, 3, 2, 1, lists[0], lists[1], lists[2], lists[3]);
  for (auto _ : state) {
    scene.paint(toy, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintSaved100SlotToy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
