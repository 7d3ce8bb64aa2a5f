#pragma once
// What draws a frame: nothing in headless runs, OpenGL in the window.
namespace engine {
class Engine;
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void draw(Engine& engine) = 0;
};
}  // namespace engine
