// The leaderboard's list reply and the country's row, as any server may send them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Engine.h"
#include "engine/runtime/Runtime.h"
#include "game/leaderboard/HighScores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  engine::Runtime engine;  // the store the country's name is read from, and the log
  std::string reply(reinterpret_cast<const char*>(data), size);
  game::HighScores scores;
  scores.OrganizeInfo(reply);
  scores.GetCurrentCountryScore(reply);
  return 0;
}
