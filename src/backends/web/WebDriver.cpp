#include "backends/web/WebDriver.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "backends/gl/Gl.h"
#include "backends/gl/GlRenderer.h"
#include "backends/web/Page.h"
#include "engine/core/Engine.h"
#include "engine/scene/UI.h"

namespace backends::web {

using namespace engine;

namespace {

constexpr const char* kCanvas = "#canvas";
// A loop at rest: a few frames in a row that drew nothing (what a frame's
// calls change, a later frame's updates may only then show), and no
// animation frames at all until input, a call from the page or the next
// thing due (Engine::restFor). A rest shorter than a few frames is not taken.
constexpr int kQuietFrames = 3;
constexpr double kShortestRest = 0.02;

// CSS pixels of the canvas to device pixels.
double pixelRatio() { return std::max(1.0, emscripten_get_device_pixel_ratio()); }

// Events give positions in CSS pixels from the canvas's corner, but the engine's screen size is in
// device pixels. With a ratio of 2, a touch at (100, 50) becomes (200, 100).
Vec2 devicePoint(long x, long y) {
  double r = pixelRatio();
  return {float(x * r), float(y * r)};
}

// Wakes a resting loop once the event is handed to the engine.
struct WakeAfter {
  WebDriver* driver;
  ~WakeAfter() { driver->wake(); }
};

EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  auto* d = static_cast<WebDriver*>(user);
  Engine& engine = Engine::current();
  pageTouched();
  WakeAfter wake{d};
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    Vec2 at = devicePoint(t.targetX, t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART)
      d->input().fingerDown(engine, t.identifier, at);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE)
      d->input().fingerMove(engine, t.identifier, at);
    else
      d->input().fingerUp(engine, t.identifier, at);
  }
  return EM_TRUE;  // no mouse events made up from the touch, no scrolling
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  auto* d = static_cast<WebDriver*>(user);
  Engine& engine = Engine::current();
  WakeAfter wake{d};
  Vec2 at = devicePoint(e->targetX, e->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEMOVE:
      d->input().mouseMove(engine, at);
      break;
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
    case EMSCRIPTEN_EVENT_MOUSEUP:
      if (e->button != 0) return EM_FALSE;
      if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) pageTouched();
      d->input().mouseButton(engine, at, type == EMSCRIPTEN_EVENT_MOUSEDOWN);
      break;
    case EMSCRIPTEN_EVENT_MOUSELEAVE:
      d->input().mouseLeave(engine);
      break;
    default:
      return EM_FALSE;
  }
  return EM_TRUE;
}

EM_BOOL onKey(int, const EmscriptenKeyboardEvent* e, void* user) {
  if (std::strcmp(e->key, "Escape") == 0 || std::strcmp(e->key, "GoBack") == 0) {
    WakeAfter wake{static_cast<WebDriver*>(user)};
    if (!e->repeat) Engine::current().pressBack();
    return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void* user) {
  auto* d = static_cast<WebDriver*>(user);
  d->redrawNext();
  d->wake();
  return EM_FALSE;
}

}  // namespace

Result<std::unique_ptr<WebDriver>> WebDriver::open(Engine& engine) {
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.premultipliedAlpha = EM_FALSE;
  // The renderer uses WebGL 2's core only: enabling every extension costs start-up time for nothing.
  attrs.enableExtensionsByDefault = EM_FALSE;
  // A CPU rasterizer pays for every sample: without multisampling there, as in the window.
  attrs.antialias = softwareGl() ? EM_FALSE : EM_TRUE;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
  if (ctx <= 0)
    return fail("no WebGL 2: this browser cannot draw the game (try an up-to-date Chrome, Firefox or Safari)");
  emscripten_webgl_make_context_current(ctx);
  std::unique_ptr<WebDriver> d(new WebDriver());
  d->engine_ = &engine;
  d->context_ = int(ctx);
  // Lets the game ask whether the browser's driver has compiled the shaders yet.
  const bool canAsk = emscripten_webgl_enable_extension(ctx, "KHR_parallel_shader_compile");
  std::string why;
  d->renderer_ = gl::GlRenderer::start(why);
  if (!d->renderer_) return fail(why);
  if (canAsk) d->renderer_->askWhenReady();
  return d;
}

bool WebDriver::shadersReady() const {
  emscripten_webgl_make_context_current(context_);
  return renderer_->programsReady();
}

Result<void> WebDriver::finishOpening(Engine& engine) {
  emscripten_webgl_make_context_current(context_);
  std::string why;
  if (!renderer_->finish(why)) return fail(why);
  engine.setRenderer(renderer_.get());
  resize(engine);

  WebDriver* self = this;
  emscripten_set_touchstart_callback(kCanvas, self, EM_FALSE, onTouch);
  emscripten_set_touchmove_callback(kCanvas, self, EM_FALSE, onTouch);
  emscripten_set_touchend_callback(kCanvas, self, EM_FALSE, onTouch);
  emscripten_set_touchcancel_callback(kCanvas, self, EM_FALSE, onTouch);
  emscripten_set_mousedown_callback(kCanvas, self, EM_FALSE, onMouse);
  emscripten_set_mousemove_callback(kCanvas, self, EM_FALSE, onMouse);
  emscripten_set_mouseup_callback(kCanvas, self, EM_FALSE, onMouse);
  emscripten_set_mouseleave_callback(kCanvas, self, EM_FALSE, onMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, onKey);
  // A page laid out again (turned, resized) draws again, resting or not.
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, self, EM_FALSE, onResize);
  return {};
}

// The order matters: first the listeners, which hold this address, then the engine's pointer to
// the renderer, then the renderer while its context still exists, and the context last.
WebDriver::~WebDriver() {
  emscripten_html5_remove_all_event_listeners();
  if (engine_) engine_->setRenderer(nullptr);
  renderer_.reset();
  if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// The canvas's CSS size times the pixel ratio, rounded and at least 1: 390 by 844 at a ratio of 3
// gives 1170 by 2532.
void WebDriver::resize(Engine& engine) {
  double cssW = 1, cssH = 1;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  const double r = pixelRatio();
  const int w = std::max(1, int(std::lround(cssW * r))), h = std::max(1, int(std::lround(cssH * r)));
  // Setting a canvas's size clears it and makes new buffers, even when the numbers are the same,
  // so it is done on a change alone.
  if (int(size_.x) != w || int(size_.y) != h) {
    emscripten_set_canvas_element_size(kCanvas, w, h);
    size_ = {float(w), float(h)};
  }
  engine.setScreenSize(size_);
}

// textInput_ remembers what the page was last told, so the keyboard is shown or hidden on a change
// and not once a frame. A field that is switched off, or hidden with its panel, no longer counts
// and the keyboard goes away.
void WebDriver::updateTextInput(Engine& engine) {
  InputField* field = nullptr;
  if (auto o = engine.ui.focused.lock())
    if (auto* f = o->get<InputField>(); f && f->focused && f->interactable && o->activeInHierarchy()) field = f;
  if (field && !textInput_) {
    // The hidden input sits over the field, so the phone's keyboard does not cover it.
    Rect r = uiScreenRect(engine, field->object());
    // The way back from devicePoint(): the page places its input in CSS pixels, so 300 device
    // pixels at a ratio of 2 become 150.
    const double ratio = pixelRatio();
    showKeyboard(r.x / ratio, r.y / ratio, r.w / ratio, r.h / ratio);
    textInput_ = true;
  } else if (!field && textInput_) {
    hideKeyboard();
    textInput_ = false;
  }
}

// The size is settled before the frame, so that layout and drawing agree on it. The text input
// comes last, to see the focus as this frame left it. The time is passed on as given; the limit on
// long gaps is in tick().
bool WebDriver::step(Engine& engine, float seconds) {
  emscripten_webgl_make_context_current(context_);
  resize(engine);
  engine.frame(seconds);  // the renderer draws in the frame's drawing phase
  input_.afterFrame(engine);
  updateTextInput(engine);
  return true;
}

Result<void> WebDriver::screenshot(Engine& engine, const std::string& path) {
  // Drawn again and read back: the canvas keeps nothing once it is shown.
  emscripten_webgl_make_context_current(context_);
  renderer_->redrawNext();
  renderer_->draw(engine);
  const int w = int(size_.x), h = int(size_.y);
  std::vector<uint8_t> raw(size_t(w) * h * 4), rgba(raw.size());
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  if (glGetError() != GL_NO_ERROR) return fail("cannot read the canvas's pixels back");
  const size_t row = size_t(w) * 4;
  for (int y = 0; y < h; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(h - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // In the program's files: the page can hand it on (FS.readFile).
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), int(row)))
    return fail("cannot write the screenshot \"" + path + "\"");
  return {};
}

void WebDriver::setDrawing(Engine& engine, bool on) { engine.setRenderer(on ? renderer_.get() : nullptr); }

void WebDriver::tick(void* self) {
  auto* d = static_cast<WebDriver*>(self);
  const double now = emscripten_get_now();
  // Real time, with a long stall (a hidden tab) counted as one short frame.
  const float elapsed = d->last_ > 0 ? float(std::clamp((now - d->last_) / 1000.0, 0.0, 0.1)) : 1.0f / 60;
  d->last_ = now;
  d->step(*d->engine_, elapsed);
  const double spent = emscripten_get_now() - now;
  const bool drawn = d->renderer_->drewLastFrame();
  frameTime(spent, drawn);
  if (d->afterFrame_) d->afterFrame_(spent);
  // Scripts' frames are not drawn at all: only a drawing loop rests.
  if (!d->engine_->hasScene() || !d->looping_ || d->resting_) return;
  d->undrawn_ = drawn ? 0 : d->undrawn_ + 1;
  if (d->undrawn_ < kQuietFrames) return;
  const double rest = d->engine_->restFor();
  if (rest >= kShortestRest) d->rest(rest);
}

void WebDriver::rest(double seconds) {
  resting_ = true;
  restStart_ = emscripten_get_now();
  emscripten_pause_main_loop();
  resting(true);
  if (seconds < 1e6)
    timer_ = emscripten_set_timeout([](void* self) { static_cast<WebDriver*>(self)->wake(); }, seconds * 1000.0, this);
}

void WebDriver::wake() {
  undrawn_ = 0;
  if (!resting_) return;
  resting_ = false;
  if (timer_) emscripten_clear_timeout(timer_);
  timer_ = 0;
  // The time slept passes before the next frame, which is a frame's length itself.
  const double now = emscripten_get_now();
  engine_->passTime((now - restStart_) / 1000.0);
  last_ = now - 1000.0 / 60;
  resting(false);
  emscripten_resume_main_loop();
  tick(this);  // the input's frame now, not at the next animation frame
}

bool WebDriver::drewLastFrame() const { return renderer_->drewLastFrame(); }
void WebDriver::redrawNext() { renderer_->redrawNext(); }

void WebDriver::runOnAnimationFrames(std::function<void(double)> afterFrame) {
  afterFrame_ = std::move(afterFrame);
  looping_ = true;
  emscripten_set_main_loop_arg(&WebDriver::tick, this, 0, EM_FALSE);
}

}  // namespace backends::web
