#pragma once
// A small scene to show the engine at work until the game's own scenes
// exist: three boxes that light up when pressed, a spinning one, and a
// button that counts its clicks.
namespace engine {
class Engine;
}

namespace content {

inline constexpr const char* kDemoScene = "Demo";
void registerDemoScene(engine::Engine& engine);

}  // namespace content
