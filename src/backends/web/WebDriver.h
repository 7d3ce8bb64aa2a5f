#pragma once
// The browser back end's frame driver: a WebGL 2 context on the page's
// canvas at the device's pixel ratio, touch (the first finger is the
// pointer, as in the window), mouse and keys, the page's history as the
// phone's back key, the soft keyboard for a focused field (a hidden input
// on the page), and the engine's frame with the GL renderer on each of the
// browser's animation frames.
#include <functional>
#include <memory>
#include <string>

#include "backends/web/Input.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Math.h"

namespace backends::gl {
class GlRenderer;
}

namespace backends::web {

using namespace engine;

class WebDriver : public FrameDriver {
 public:
  // Needs the page's canvas ("#canvas"). In two steps, so that the browser
  // has its turn while its driver compiles the shaders: open, then (in a
  // later task) finishOpening, after which it draws and takes input.
  static Result<std::unique_ptr<WebDriver>> open(Engine& engine);
  Result<void> finishOpening(Engine& engine);
  // Whether finishOpening would find the shaders compiled (where the browser can tell).
  bool shadersReady() const;
  ~WebDriver() override;

  bool step(Engine& engine, float seconds) override;
  Result<void> screenshot(Engine& engine, const std::string& path) override;

  // The canvas's size in device pixels, as set by the last step.
  Vec2 drawableSize() const { return size_; }
  Input& input() { return input_; }

  // Whether frames draw (a script's frames run faster without; its screenshots still draw).
  void setDrawing(Engine& engine, bool on);
  // Runs the frames on the browser's animation frames from now on; `afterFrame` after each.
  // A few frames in a row that drew nothing, with nothing due, and the loop
  // stops asking for animation frames until input, a call from the page or
  // a timer set for the next thing due (Engine::restFor) wakes it; the time
  // it slept passes before its next frame.
  void runOnAnimationFrames(std::function<void(double frameMs)> afterFrame);
  // Input arrived: a resting loop runs a frame now and goes back to animation frames.
  void wake();
  bool drewLastFrame() const override;
  // The next frame is drawn even if it changed nothing.
  void redrawNext();

 private:
  WebDriver() = default;
  void resize(Engine& engine);
  void updateTextInput(Engine& engine);
  static void tick(void* self);
  void rest(double seconds);

  Engine* engine_ = nullptr;
  int context_ = 0;
  std::unique_ptr<gl::GlRenderer> renderer_;
  Input input_;
  Vec2 size_{1.0f};
  bool textInput_ = false;
  double last_ = 0.0;
  int undrawn_ = 0;  // frames in a row that drew nothing
  bool resting_ = false;
  double restStart_ = 0.0;
  long timer_ = 0;  // the timer that ends the rest, if one is due
  bool looping_ = false;
  std::function<void(double)> afterFrame_;
};

}  // namespace backends::web
