#include "backends/sdl/WindowDriver.h"

#include <SDL.h>
#include <stb_image_write.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "backends/gl/Gl.h"
#include "backends/gl/GlRenderer.h"
#include "engine/core/Engine.h"
#include "engine/media/FontMetrics.h"
#include "engine/scene/UI.h"

namespace backends::sdl {

using namespace engine;

namespace {

// Phones get OpenGL ES 3.0; POPIT_GLES=1 asks for it on the desktop too,
// to try the phones' shader path on a desktop driver.
bool phone() {
#if defined(__ANDROID__)
  return true;
#else
  const char* es = std::getenv("POPIT_GLES");
  return es && *es == '1';
#endif
}

// Mesa told to rasterize on the CPU. Its first context costs it a tenth of
// a second or more, so such a start skips the multisampled try (which a CPU
// rasterizer would then make again without).
bool softwareGlForced() {
  const char* all = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (all && *all && std::strcmp(all, "0") != 0 && std::strcmp(all, "false") != 0) return true;
  const char* driver = std::getenv("GALLIUM_DRIVER");
  return driver && (std::strcmp(driver, "llvmpipe") == 0 || std::strcmp(driver, "softpipe") == 0);
}

void setGlAttributes(int samples) {
  if (phone()) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 1 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 1 ? samples : 0);
}

}  // namespace

Result<std::unique_ptr<WindowDriver>> WindowDriver::open(Engine& engine, const WindowOptions& options) {
  // Before the window, so a machine without the font says so at once.
  if (engine::findDejaVu(false).empty()) {
    return fail("no font: DejaVuSans.ttf is not on this system (install fonts-dejavu-core)");
  }
#if defined(__linux__) && !defined(__ANDROID__)
  // Without these SDL would fall back to an invisible offscreen window; a
  // console kiosk can still ask for its driver with SDL_VIDEODRIVER.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) {
    return fail(
        "no display: neither DISPLAY nor WAYLAND_DISPLAY is set; run inside a desktop session or under "
        "xvfb-run, or use --headless");
  }
#endif
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    return fail(std::string("no display: SDL cannot open a video device (") + SDL_GetError() +
                "); run inside a desktop session or under xvfb-run, or use --headless");
  }
  std::unique_ptr<WindowDriver> d(new WindowDriver());
  d->engine_ = &engine;
  d->ignoreInput_ = options.ignoreInput;

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int width = options.width, height = options.height;
  if (options.fullscreen) {
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    // Made at the desktop's size: with no window manager to enlarge it (a
    // kiosk, Xvfb) SDL would report the desktop's size for a smaller window.
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
      width = mode.w;
      height = mode.h;
    }
  }
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  auto create = [&](int samples) {
    if (d->context_) SDL_GL_DeleteContext(d->context_);
    if (d->window_) SDL_DestroyWindow(d->window_);
    d->context_ = nullptr;
    setGlAttributes(samples);
    d->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
    if (d->window_) d->context_ = SDL_GL_CreateContext(d->window_);
    if (d->window_ && !d->context_) {
      SDL_DestroyWindow(d->window_);
      d->window_ = nullptr;
    }
    return d->window_ != nullptr;
  };
  int wanted = options.samples;
  if (const char* env = std::getenv("POPIT_MSAA"); env && wanted < 0) wanted = std::atoi(env);
  // Multisampled first; a display that offers no such visual gets a plain one.
  const int first = wanted >= 0 ? wanted : softwareGlForced() ? 0 : 4;
  if (!create(first) && !create(0)) {
    return fail(std::string(phone() ? "no OpenGL ES 3.0" : "no OpenGL 3.3") + ": the display offers no such context (" +
                SDL_GetError() + "); install mesa (libgl1-mesa-dri) or update the graphics driver");
  }
  // A CPU rasterizer pays for every sample of every lit pixel: about half its
  // frame rate at 4x, so unless asked it draws without.
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  d->software_ = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                              std::strstr(renderer, "swrast") || std::strstr(renderer, "SwiftShader"));
  if (wanted < 0 && first > 0 && d->software_ && !create(0)) {
    return fail(std::string("no OpenGL 3.3: the display offers no such context (") + SDL_GetError() + ")");
  }
  int version = epoxy_gl_version();
  if ((gl::contextIsEs() && version < 30) || (!gl::contextIsEs() && version < 33)) {
    return fail("no OpenGL 3.3: the context is version " + std::to_string(version / 10) + "." +
                std::to_string(version % 10) + "; install mesa (libgl1-mesa-dri) or update the graphics driver");
  }
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // What the display actually gave, which may be fewer samples than asked.
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  d->samples_ = samples;
  if (d->samples_ > 0 && !gl::contextIsEs()) glEnable(GL_MULTISAMPLE);

  std::string why;  // the renderer says why through its own out-parameter
  d->renderer_ = gl::GlRenderer::create(why);
  if (!d->renderer_) return fail(why);
  engine.setRenderer(d->renderer_.get());
  engine.setScreenSize(d->drawableSize());
  // Desktop SDL starts with text input on; it opens only for a focused field.
  SDL_StopTextInput();
  return d;
}

WindowDriver::~WindowDriver() {
  if (engine_) engine_->setRenderer(nullptr);
  renderer_.reset();  // its GL objects go while the context still exists
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 WindowDriver::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {float(std::max(1, w)), float(std::max(1, h))};
}

Vec2 WindowDriver::fromWindowPoints(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  Vec2 d = drawableSize();
  return {x * d.x / std::max(1, ww), y * d.y / std::max(1, wh)};
}

void WindowDriver::handle(Engine& engine, const SDL_Event& e) {
  Pointer& p = engine.pointer();
  Vec2 size = drawableSize();
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_LEAVE && !p.held && !engine.touchIsPointer()) p.present = false;
      // What the window showed may be gone: the next frame is drawn whatever it holds.
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
          e.window.event == SDL_WINDOWEVENT_RESTORED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        renderer_->redrawNext();
      break;
    case SDL_MOUSEMOTION:
      // Touches arrive as their own events; the mouse copies SDL makes of them are skipped.
      if (e.motion.which == SDL_TOUCH_MOUSEID || engine.touchIsPointer()) break;
      p.moveTo(fromWindowPoints(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || engine.touchIsPointer()) break;
      p.moveTo(fromWindowPoints(e.button.x, e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN)
        p.press();
      else
        p.release();
      break;
    // Every finger; the engine makes the first of them the pointer.
    case SDL_FINGERDOWN:
      engine.touchDown(int64_t(e.tfinger.fingerId), {e.tfinger.x * size.x, e.tfinger.y * size.y});
      break;
    case SDL_FINGERMOTION:
      engine.touchMove(int64_t(e.tfinger.fingerId), {e.tfinger.x * size.x, e.tfinger.y * size.y});
      break;
    case SDL_FINGERUP:
      engine.touchMove(int64_t(e.tfinger.fingerId), {e.tfinger.x * size.x, e.tfinger.y * size.y});
      engine.touchUp(int64_t(e.tfinger.fingerId));
      break;
    case SDL_TEXTINPUT:
      if (textInput_) engine.typeText(e.text.text);
      break;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        if (!e.key.repeat) engine.pressBack();
      } else if (e.key.keysym.sym == SDLK_BACKSPACE && textInput_) {
        engine.typeText("\b");
      }
      break;
    default:
      break;
  }
}

void WindowDriver::pollEvents(Engine& engine) {
  lastPollNs_ = nowNs();
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT)
      quit_ = true;
    else if (!ignoreInput_)
      handle(engine, e);
  }
}

void WindowDriver::updateTextInput(Engine& engine) {
  InputField* field = nullptr;
  if (auto o = engine.ui.focused.lock())
    if (auto* f = o->get<InputField>(); f && f->focused && f->interactable && o->activeInHierarchy()) field = f;
  if (field && !textInput_) {
    // Tells a phone where the field is, so its keyboard does not cover it.
    Rect r = uiScreenRect(engine, field->object());
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    Vec2 d = drawableSize();
    SDL_Rect sr{int(r.x * ww / d.x), int(r.y * wh / d.y), int(r.w * ww / d.x), int(r.h * wh / d.y)};
    SDL_SetTextInputRect(&sr);
    SDL_StartTextInput();
    textInput_ = true;
  } else if (!field && textInput_) {
    SDL_StopTextInput();
    textInput_ = false;
  }
}

bool WindowDriver::step(Engine& engine, float seconds) {
  pollEvents(engine);
  if (quit_) return false;
  SDL_GL_MakeCurrent(window_, context_);
  engine.setScreenSize(drawableSize());
  engine.frame(seconds);  // the renderer draws in the frame's drawing phase
  // A frame that changed nothing was not drawn: the window keeps showing the last.
  presented_ = renderer_->drewLastFrame();
  if (presented_) {
    int64_t before = nowNs();
    SDL_GL_SwapWindow(window_);
    swapNs_ = nowNs() - before;
  }
  updateTextInput(engine);
  return !quit_;
}

int64_t WindowDriver::framePeriodNs() const {
  SDL_DisplayMode mode;
  int display = SDL_GetWindowDisplayIndex(window_);
  int hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
  return 1000000000LL / (hz >= 20 && hz <= 500 ? hz : 60);
}

void WindowDriver::waitForNextFrame() {
  const int64_t period = framePeriodNs();
  // A present that waited for the display's refresh (vsync holding) has paced this frame.
  if (presented_ && swapNs_ >= period / 4) return;
  // Otherwise the frame waits out its period, counted from when it began.
  const int64_t due = lastPollNs_ + period;
  const int64_t now = nowNs();
  if (due > now) std::this_thread::sleep_for(std::chrono::nanoseconds(due - now));
}

bool WindowDriver::restUntilInput(double seconds) {
  if (!(seconds < 3600.0)) return SDL_WaitEvent(nullptr) == 1;
  return SDL_WaitEventTimeout(nullptr, std::max(1, int(std::ceil(seconds * 1000.0)))) == 1;
}

bool WindowDriver::readPixels(Engine& engine, std::vector<uint8_t>& rgba, int& width, int& height) {
  SDL_GL_MakeCurrent(window_, context_);
  Vec2 size = drawableSize();
  engine.setScreenSize(size);
  // The back buffer's contents are undefined after a swap: draw the frame again.
  renderer_->redrawNext();
  renderer_->draw(engine);
  width = int(size.x);
  height = int(size.y);
  std::vector<uint8_t> raw(size_t(width) * height * 4);
  // Resolved through a plain framebuffer: reading a multisampled window
  // directly gives one sample per pixel on some drivers.
  GLuint fbo = 0, colour = 0;
  glGenFramebuffers(1, &fbo);
  glGenRenderbuffers(1, &colour);
  glBindRenderbuffer(GL_RENDERBUFFER, colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
  glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  bool ok = glGetError() == GL_NO_ERROR;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &fbo);
  glDeleteRenderbuffers(1, &colour);
  if (!ok) return false;
  rgba.resize(raw.size());
  size_t row = size_t(width) * 4;
  for (int y = 0; y < height; ++y) std::memcpy(&rgba[size_t(y) * row], &raw[size_t(height - 1 - y) * row], row);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  return true;
}

Result<void> WindowDriver::screenshot(Engine& engine, const std::string& path) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!readPixels(engine, rgba, w, h)) return fail("cannot read the window's pixels back");
  if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4))
    return fail("cannot write the screenshot \"" + path + "\"");
  return {};
}

const gl::RenderStats& WindowDriver::renderStats() const { return renderer_->stats(); }
long long WindowDriver::framesDrawn() const { return renderer_->framesDrawn(); }
long long WindowDriver::framesSkipped() const { return renderer_->framesSkipped(); }
void WindowDriver::redrawNext() { renderer_->redrawNext(); }

Result<std::unique_ptr<FrameDriver>> openWindow(Engine& engine, const WindowOptions& options) {
  auto driver = WindowDriver::open(engine, options);
  if (!driver) return fail(driver.error());
  return std::unique_ptr<FrameDriver>(std::move(*driver));
}

}  // namespace backends::sdl
