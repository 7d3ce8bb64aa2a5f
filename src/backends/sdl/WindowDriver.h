#pragma once
// The frame driver of the window: SDL events into the engine (pointer,
// fingers, typed text, the back key), the engine's frame with the GL renderer in its
// drawing phase, and the swap. Screenshots read the drawn pixels back.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backends/gl/RenderStats.h"
#include "backends/sdl/Window.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Math.h"

struct SDL_Window;
union SDL_Event;

namespace backends::gl {
class GlRenderer;
}

namespace backends::sdl {

using namespace engine;

class WindowDriver : public FrameDriver {
 public:
  static Result<std::unique_ptr<WindowDriver>> open(Engine& engine, const WindowOptions& options);
  ~WindowDriver() override;

  bool step(Engine& engine, float seconds) override;
  Result<void> screenshot(Engine& engine, const std::string& path) override;
  void waitForNextFrame() override;
  bool drewLastFrame() const override { return presented_; }
  // SDL_WaitEventTimeout: the event stays queued for the next step.
  bool restUntilInput(double seconds) override;
  // The display's refresh period (1/60 s where it does not say).
  int64_t framePeriodNs() const;

  // Draws the current state again and reads it back: RGBA, top row first.
  bool readPixels(Engine& engine, std::vector<uint8_t>& rgba, int& width, int& height);
  // What the last drawing cost and did.
  const gl::RenderStats& renderStats() const;
  // Frames drawn and presented, and frames that changed nothing and were not.
  long long framesDrawn() const;
  long long framesSkipped() const;
  // The next frame is drawn and presented even if it changed nothing.
  void redrawNext();
  // The drawable's size in pixels (larger than the window's on high-DPI screens).
  Vec2 drawableSize() const;
  int samples() const { return samples_; }
  // Whether OpenGL runs on the CPU (Mesa's llvmpipe and the like).
  bool softwareGl() const { return software_; }
  // Clock time (steady, ns) when the last step began polling its events.
  int64_t lastPollNs() const { return lastPollNs_; }

 private:
  WindowDriver() = default;
  void pollEvents(Engine& engine);
  void handle(Engine& engine, const SDL_Event& e);
  Vec2 fromWindowPoints(int x, int y) const;
  void updateTextInput(Engine& engine);

  Engine* engine_ = nullptr;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::unique_ptr<gl::GlRenderer> renderer_;
  int samples_ = 0;
  bool software_ = false;
  bool quit_ = false;
  bool ignoreInput_ = false;
  bool textInput_ = false;
  int64_t lastPollNs_ = 0;
  int64_t swapNs_ = 0;  // how long the last present took
  bool presented_ = false;
};

}  // namespace backends::sdl
