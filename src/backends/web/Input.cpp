#include "backends/web/Input.h"

#include "engine/core/Engine.h"
#include "engine/scene/Pointer.h"

namespace backends::web {

using namespace engine;

void Input::fingerDown(Engine& engine, int64_t id, Vec2 at) {
  if (finger_ >= 0) return;  // only the first touch is the pointer
  Pointer& p = engine.pointer();
  finger_ = id;
  liftPending_ = false;
  p.moveTo(at);
  p.press();
}

void Input::fingerMove(Engine& engine, int64_t id, Vec2 at) {
  if (id == finger_) engine.pointer().moveTo(at);
}

void Input::fingerUp(Engine& engine, int64_t id, Vec2 at) {
  if (id != finger_) return;
  Pointer& p = engine.pointer();
  p.moveTo(at);
  p.release();
  finger_ = -1;
  liftPending_ = true;
}

void Input::mouseMove(Engine& engine, Vec2 at) {
  if (finger_ < 0) engine.pointer().moveTo(at);
}

void Input::mouseButton(Engine& engine, Vec2 at, bool down) {
  if (finger_ >= 0) return;
  Pointer& p = engine.pointer();
  p.moveTo(at);
  if (down)
    p.press();
  else
    p.release();
}

void Input::mouseLeave(Engine& engine) {
  Pointer& p = engine.pointer();
  if (!p.held && finger_ < 0) p.present = false;
}

void Input::afterFrame(Engine& engine) {
  if (liftPending_ && finger_ < 0) {
    engine.pointer().present = false;
    liftPending_ = false;
  }
}

}  // namespace backends::web
