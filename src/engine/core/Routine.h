#pragma once
// Routines: work that spans frames, written as C++20 coroutines and owned by
// a component. This is the only header that includes the coroutine library
// (a browser build offers it as <experimental/coroutine>).
#if __has_include(<coroutine>)
#include <coroutine>
namespace engine::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace engine::co
#else
#include <experimental/coroutine>
namespace engine::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace engine::co
#endif

#include <exception>
#include <functional>
#include <limits>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, Until };

struct RoutineState {
  WaitKind wait = WaitKind::None;
  long long tick = 0;  // the engine's phase tick when it suspended
  // Game time: for Seconds, when it resumes; for Until, from when its answer
  // may change with time alone (-infinity: at any frame).
  double resumeAt = 0.0;
  std::function<bool()> done;  // for Until
  bool finished = false;
};

// The return type of every routine. The body runs at once up to its first
// wait; the owning component keeps the handle and the engine resumes it.
class Routine {
 public:
  struct promise_type {
    RoutineState state;
    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_never initial_suspend() noexcept { return {}; }
    struct Final {
      bool await_ready() noexcept { return false; }
      void await_suspend(co::coroutine_handle<promise_type> h) noexcept { h.promise().state.finished = true; }
      void await_resume() noexcept {}
    };
    Final final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { std::terminate(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { destroy(); }

  bool finished() const { return !handle_ || handle_.promise().state.finished; }
  RoutineState& state() { return handle_.promise().state; }
  void resume() {
    handle_.promise().state.wait = WaitKind::None;
    handle_.resume();
  }

 private:
  void destroy() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// The engine's phase tick, read by the waits below; set by the engine.
long long currentTick();
double currentGameTime();

struct WaitBase {
  bool await_ready() const noexcept { return false; }
  void await_resume() const noexcept {}
};

// Resumes in the next frame, after that frame's per-frame hooks.
struct NextFrame : WaitBase {
  void await_suspend(Routine::Handle h) const {
    auto& s = h.promise().state;
    s.wait = WaitKind::NextFrame;
    s.tick = currentTick();
  }
};

// Resumes at the end of the frame (after drawing): this frame's end if the
// frame has not reached its end yet, otherwise the next one's.
struct EndOfFrame : WaitBase {
  void await_suspend(Routine::Handle h) const {
    auto& s = h.promise().state;
    s.wait = WaitKind::EndOfFrame;
    s.tick = currentTick();
  }
};

// Resumes once this many seconds of game time have passed.
struct Seconds : WaitBase {
  double seconds;
  explicit Seconds(double s) : seconds(s) {}
  void await_suspend(Routine::Handle h) const {
    auto& s = h.promise().state;
    s.wait = WaitKind::Seconds;
    s.tick = currentTick();
    s.resumeAt = currentGameTime() + seconds;
  }
};

// Resumes in the first frame in which `done` answers true (checked once a
// frame with the next-frame waits). A resting loop runs every frame for it,
// since the answer may come from outside (a reply, a decoder's thread),
// unless it says from when time alone can change the answer: `changesAt`
// (game time; kOnlyByFrames when only what frames do can change it: input,
// calls, other routines), so the loop may sleep until then.
struct Until : WaitBase {
  static constexpr double kOnlyByFrames = std::numeric_limits<double>::infinity();
  std::function<bool()> done;
  double changesAt = -std::numeric_limits<double>::infinity();
  explicit Until(std::function<bool()> d) : done(std::move(d)) {}
  Until(std::function<bool()> d, double changesAtGameTime) : done(std::move(d)), changesAt(changesAtGameTime) {}
  bool await_ready() const { return done(); }
  void await_suspend(Routine::Handle h) const {
    auto& s = h.promise().state;
    s.wait = WaitKind::Until;
    s.tick = currentTick();
    s.done = done;
    s.resumeAt = changesAt;
  }
};

}  // namespace engine
