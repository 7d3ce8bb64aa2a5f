#pragma once
// The panels over the menu: the rate prompt, the leaderboard (a dimmed
// screen around the board, shown from the menu) and the welcome.
#include "engine/core/Object.h"

namespace game {
class UIHandler;
}

namespace content {

// Each returns the panel that shows and hides.
engine::Object& buildRatePanel(engine::Object& canvas, game::UIHandler& ui);
// Active when the scene wakes, so HighScores registers its singleton
// before any play hands pops over; it hides at its first start.
engine::Object& buildLeaderboardScreen(engine::Object& canvas);
engine::Object& buildWelcomePanel(engine::Object& canvas, game::UIHandler& ui);

}  // namespace content
