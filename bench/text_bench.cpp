// The cost of setting a label in type, as the renderer does when a label's
// text changes (the adventure's clock every frame, a name as it is typed, a
// screen's rules when it opens): laid out over the fonts and drawn into its
// pixels. Each iteration sets a text not set before, so nothing comes from
// the fonts' caches; the GPU upload is left out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/FontMetrics.h"
#include "engine/scene/TextLayout.h"

namespace {

engine::FontMetrics& fonts() {
  static auto opened = engine::FontMetrics::open();
  return **opened;
}

void setLabels(benchmark::State& state, const std::vector<std::string>& texts, int px, bool bold, int wrap) {
  std::vector<uint8_t> canvas;
  size_t i = 0;
  for (auto _ : state) {
    const std::string& text = texts[i++ % texts.size()];
    std::vector<engine::SizedRun> runs{{text, px}};
    const engine::LaidText laid = engine::layoutText(runs, bold, wrap, px, fonts());
    canvas.assign(size_t(laid.width) * size_t(laid.height) * 4, 0);
    int y = 0;
    for (const engine::LaidLine& l : laid.lines) {
      for (const engine::LaidPiece& p : l.pieces)
        fonts().draw(p.text, p.px, bold, canvas.data(), laid.width, laid.height, p.x,
                     y + l.ascent - fonts().ascent(p.px, bold));
      y += l.height;
    }
    benchmark::DoNotOptimize(canvas.data());
  }
}

// Many distinct texts: more than any cache of set pieces keeps.
std::vector<std::string> numbered(const std::string& before, const std::string& after) {
  std::vector<std::string> out;
  for (int n = 0; n < 9000; ++n) out.push_back(before + std::to_string(n) + after);
  return out;
}

void BM_SetClock(benchmark::State& state) {
  std::vector<std::string> texts;
  for (int s = 0; s < 9000; ++s) {
    char t[16];
    std::snprintf(t, sizeof t, "%02d:%02d", s / 100 % 100, s % 100);
    texts.push_back(t);
  }
  setLabels(state, texts, 110, true, 0);
}
BENCHMARK(BM_SetClock)->Unit(benchmark::kMicrosecond);

void BM_SetCaption(benchmark::State& state) { setLabels(state, numbered("Top Countries ", ""), 60, true, 0); }
BENCHMARK(BM_SetCaption)->Unit(benchmark::kMicrosecond);

void BM_SetRules(benchmark::State& state) {
  setLabels(state,
            numbered("Pop every bubble before the clock runs out. ",
                     " Drag over the bubbles to pop them, and a whole side flips the toy."),
            40, false, 900);
}
BENCHMARK(BM_SetRules)->Unit(benchmark::kMicrosecond);

// Names in the scripts of the game's languages, as the gallery sets them.
void BM_SetNames(benchmark::State& state) {
  const char* names[] = {"\xE6\x98\x9F\xE3\x81\xBB\xE3\x81\x97 ", "\xD9\x86\xD8\xAC\xD9\x85\xD8\xA9 ",
                         "\xE0\xA4\xA4\xE0\xA4\xBE\xE0\xA4\xB0\xE0\xA4\xBE ", "\xEB\xB3\x84\xEB\xB9\x9B ",
                         "Berry Sky "};
  std::vector<std::string> texts;
  for (int n = 0; n < 9000; ++n) texts.push_back(names[n % 5] + std::to_string(n));
  setLabels(state, texts, 42, false, 0);
}
BENCHMARK(BM_SetNames)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
