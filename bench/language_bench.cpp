// Switching the language on the real "Game" scene at the menu, as the
// settings card's language button does: the next language's catalogues read
// from the build's locale folder, every caption of every screen shown again
// in it, and the next frame, which lays out what changed (the whole screen,
// where the layout turns right to left or back). Then the cost of a frame
// at the menu in a language, to hold against English's.
#include <benchmark/benchmark.h>

#include "RealGameSweep.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/ui/Text.h"

namespace {

using namespace engine;
using benchsupport::GameDriver;
using benchsupport::kFrame;

void BM_SwitchLanguage(benchmark::State& state) {
  setCatalogueFolder(POPIT_BINARY_DIR "/locale");
  Runtime engine;
  GameDriver game{engine};
  game.toMenu();
  const auto& all = languages();
  size_t next = 0;
  for (auto _ : state) {
    next = (next + 1) % all.size();
    useLanguage(all[next].code);
    retranslateTexts(engine);
    engine.frame(kFrame);
  }
  useLanguage("en");
}
BENCHMARK(BM_SwitchLanguage)->Unit(benchmark::kMillisecond);

// A frame at the menu with nothing changing, in English (0) or German (1).
void BM_MenuFrame(benchmark::State& state) {
  setCatalogueFolder(POPIT_BINARY_DIR "/locale");
  Runtime engine;
  engine.services().languageWishes = {state.range(0) ? "de" : "en"};
  GameDriver game{engine};
  game.toMenu();
  for (auto _ : state) engine.frame(kFrame);
  useLanguage("en");
}
BENCHMARK(BM_MenuFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
