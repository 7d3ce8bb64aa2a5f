#pragma once
// The leaderboard panel of the menu: a title and ten rows of rank, flag,
// country and score, with HighScores and DisplayHighscores on the panel
// object and the rows wired into the view.
#include <string>

#include "engine/core/Object.h"

namespace content {

constexpr int kLeaderboardRows = 10;

// Builds the panel under `parent` (a UI element) and returns it.
engine::Object& buildLeaderboardPanel(engine::Object& parent, const std::string& name = "Leaderboard");

}  // namespace content
