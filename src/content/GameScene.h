#pragma once
// The game's own scenes: "Loading", the first scene, which hands over to
// "Game" after a moment; and "Game" itself: menu, play screen, panels,
// sounds, the built-in toys and the leaderboard.
namespace engine {
class Engine;
}

namespace content {

inline constexpr const char* kFirstScene = "Loading";

// Registers "Loading" and "Game".
void registerGameScenes(engine::Engine& engine);

}  // namespace content
