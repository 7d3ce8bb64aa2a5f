#pragma once
// The leaderboard: its client and view on an object that stays active (a
// hand-over from play must be able to run its requests while the panel is
// hidden), and the menu's card of ten rows of rank, flag, country and score
// wired into that view.
#include <string>

#include "engine/core/Object.h"

namespace game {
class DisplayHighscores;
}

namespace content {

constexpr int kLeaderboardRows = 10;

// HighScores and DisplayHighscores on one new object under `parent`; returns the view.
game::DisplayHighscores& buildLeaderboardClient(engine::Object& parent, const std::string& name = "HighScores");

// Builds the card under `parent` (a UI element), gives its rows to `view`,
// and returns it.
engine::Object& buildLeaderboardPanel(engine::Object& parent, game::DisplayHighscores& view,
                                      const std::string& name = "Leaderboard");

}  // namespace content
