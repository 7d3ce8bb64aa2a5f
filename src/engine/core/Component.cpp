/*
 * Runs a component's enabling and disabling, its routines and its delayed calls by name. Routines
 * are kept in the component, whereas delayed calls sit in one engine list, so they are matched by
 * both name and owner.
 */
#include "engine/core/Component.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"

namespace engine {

namespace {
uint64_t g_enableVersion = 1;
}  // namespace

uint64_t enableVersion() { return g_enableVersion; }

void Component::update() { noUpdate_ = true; }

Transform& Component::transform() const { return object_->transform; }

Engine& Component::engine() const {
  Scene* s = object_ ? object_->scene() : nullptr;
  return s ? s->engine() : Engine::current();
}

bool Component::isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  ++g_enableVersion;
  if (hasRole(kColliderRole)) ++detail::colliderMovesValue;  // the pointer's ray looks at its boxes again
  // On an inactive object only the flag and the versions change; no hook runs here.
  if (!object_ || !object_->activeInHierarchy()) return;
  if (on) {
    if (!awoken_) {
      awoken_ = true;
      awake();
    }
    if (!enableCalled_) {
      // Set before the hook, so a component that disables itself inside onEnable() still gets its
      // onDisable().
      enableCalled_ = true;
      onEnable();
    }
  } else if (enableCalled_) {
    enableCalled_ = false;
    onDisable();
  }
}

void Component::startRoutine(Routine routine) {
  if (routine.finished()) return;
  if (!object_ || !object_->activeInHierarchy()) return;  // an inactive object runs no routine
  routines_.push_back(std::move(routine));
  engine().noteRoutineOwner(*this);
}

void Component::stopAllRoutines() {
  // Destroying a frame may run destructors that touch the list: move it out first.
  if (routines_.empty()) return;
  auto dying = std::move(routines_);
  routines_.clear();
  // Without a current engine the frames are destroyed when this function ends, with routines_
  // already empty.
  if (Engine::hasCurrent()) Engine::current().buryRoutines(std::move(dying));
}

void Component::invoke(const std::string& name, double delaySeconds, std::function<void()> call) {
  Engine& e = engine();
  // The owner is held weakly, so a waiting call does not keep its component alive. At game time
  // 12, a delay of 0.5 is due at 12.5.
  e.delayed().push_back(
      {weak_from_this(), name, e.time().gameTime + delaySeconds, e.nextDelayOrder(), std::move(call)});
}

bool Component::isInvoking(const std::string& name) const {
  if (!Engine::hasCurrent()) return false;
  for (auto& d : engine().delayed())
    if (d.name == name && d.call && d.owner.lock().get() == this) return true;
  return false;
}

void Component::cancelInvoke(const std::string& name) {
  // Every matching entry loses its call but stays in the list, which is why isInvoking() also
  // checks that a call is there.
  for (auto& d : engine().delayed())
    if (d.name == name && d.owner.lock().get() == this) d.call = nullptr;
}

}  // namespace engine
