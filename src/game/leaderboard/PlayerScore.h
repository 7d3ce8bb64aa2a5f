#pragma once
// One leaderboard row: a country's name and its total of pops.
#include <cstdint>
#include <string>
#include <utility>

namespace game {

class PlayerScore {
 public:
  PlayerScore() = default;
  PlayerScore(std::string _username, int32_t _score) : username(std::move(_username)), score(_score) {}

  std::string username;
  int32_t score = 0;

  bool operator==(const PlayerScore&) const = default;
};

}  // namespace game
