#pragma once
// The game's own scenes: "Loading", the first scene, which hands over to
// "Game" after a moment; and "Game" itself: menu, play screen, panels,
// sounds, the built-in toys and the leaderboard.
#include <functional>

namespace engine {
class Engine;
}

namespace content {

inline constexpr const char* kFirstScene = "Loading";

// Registers "Loading" and "Game". `beforeGame` runs each time before "Game"
// is built: what the game's start left to finish in the background (the
// local services) is finished there, while the loading screen shows.
void registerGameScenes(engine::Engine& engine, std::function<void()> beforeGame = {});

}  // namespace content
