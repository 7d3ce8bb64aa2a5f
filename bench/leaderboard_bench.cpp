// Reading leaderboard list replies: the top-list parse and the search for
// the country's row (which logs two lines per row looked at).
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Prefs.h"
#include "game/creation/DataBase.h"
#include "game/leaderboard/HighScores.h"
#include "game/leaderboard/IpApiData.h"

#include <unistd.h>

#include <filesystem>

using namespace game;

namespace {

using namespace engine;

std::string listOf(int rows) {
  std::string text;
  for (int i = 0; i < rows; ++i)
    text += "Country number " + std::to_string(i) + "|" + std::to_string(1000000 - i) + "\n";
  return text;
}

void BM_OrganizeInfo(benchmark::State& state) {
  engine::Runtime e;
  std::string text = listOf(static_cast<int>(state.range(0)));
  HighScores hs;
  for (auto _ : state) {
    bool ok = hs.OrganizeInfo(text);
    benchmark::DoNotOptimize(ok);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Two million rows (about 40 MB of text) cost what ten do: only the rows shown are read.
BENCHMARK(BM_OrganizeInfo)->Arg(10)->Arg(10000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// A geolocation reply of 8 MB of nested brackets, refused at the first level too deep.
void BM_DeeplyNestedGeoReply(benchmark::State& state) {
  std::string reply = std::string(4u << 20, '[') + std::string(4u << 20, ']');
  for (auto _ : state) {
    auto data = IpApiData::CreateFromJSON(reply);
    if (data) state.SkipWithError("a nested reply was read");
    benchmark::DoNotOptimize(data);
  }
}
BENCHMARK(BM_DeeplyNestedGeoReply)->Unit(benchmark::kMillisecond);

// The stored country is the last row, so every row is looked at (two log
// lines each); the store is a real SQLite file.
void BM_GetCurrentCountryScore(benchmark::State& state) {
  engine::Runtime e;
  auto file = std::filesystem::temp_directory_path() / ("popit-bench-" + std::to_string(getpid()) + ".sqlite");
  e.setPrefs(engine::openSqlitePrefs(file));
  int rows = static_cast<int>(state.range(0));
  std::string text = listOf(rows);
  DataBase::SaveCurrentCountry("Country number " + std::to_string(rows - 1));
  HighScores hs;
  for (auto _ : state) {
    auto score = hs.GetCurrentCountryScore(text);
    benchmark::DoNotOptimize(score);
    e.log().clear();
  }
  state.SetItemsProcessed(state.iterations() * rows);
  e.setPrefs(std::make_unique<engine::MemoryPrefs>());
  std::filesystem::remove(file);
}
BENCHMARK(BM_GetCurrentCountryScore)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
