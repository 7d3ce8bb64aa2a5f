#pragma once
// The panels over the menu: the rate prompt, the leaderboard (a dimmed
// screen around the board, shown from the menu) and the welcome.
#include "engine/core/Object.h"

namespace game {
class DisplayHighscores;
class UIHandler;
}  // namespace game

namespace content {

// Each returns the panel that shows and hides.
engine::Object& buildRatePanel(engine::Object& canvas, game::UIHandler& ui);
// Starts hidden; its rows are `view`'s, which lives outside it.
engine::Object& buildLeaderboardScreen(engine::Object& canvas, game::DisplayHighscores& view);
engine::Object& buildWelcomePanel(engine::Object& canvas, game::UIHandler& ui);

}  // namespace content
