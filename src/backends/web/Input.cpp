/*
 * Counts the fingers that are down and lets that count decide who moves the pointer: mouse moves
 * and buttons are dropped while it is above zero.
 */
#include "backends/web/Input.h"

#include "engine/core/Engine.h"
#include "engine/scene/Pointer.h"

namespace backends::web {

using namespace engine;

void Input::fingerDown(Engine& engine, int64_t id, Vec2 at) {
  engine.touchDown(id, at);
  ++fingers_;
}

void Input::fingerMove(Engine& engine, int64_t id, Vec2 at) { engine.touchMove(id, at); }

// The lift position goes in as a move first, because touchUp takes only the id. A touchUp that
// returns false leaves the count alone.
void Input::fingerUp(Engine& engine, int64_t id, Vec2 at) {
  engine.touchMove(id, at);
  if (engine.touchUp(id) && fingers_ > 0) --fingers_;
}

void Input::mouseMove(Engine& engine, Vec2 at) {
  if (fingers_ == 0) engine.pointer().moveTo(at);
}

void Input::mouseButton(Engine& engine, Vec2 at, bool down) {
  if (fingers_ > 0) return;
  Pointer& p = engine.pointer();
  p.moveTo(at);
  if (down)
    p.press();
  else
    p.release();
}

void Input::mouseLeave(Engine& engine) {
  Pointer& p = engine.pointer();
  if (!p.held && fingers_ == 0) p.present = false;
}

void Input::afterFrame(Engine&) {}

}  // namespace backends::web
