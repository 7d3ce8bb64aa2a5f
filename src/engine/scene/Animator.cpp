/*
 * Runs an animation state machine and writes the resulting pose to the object and those below it.
 * Each evaluate() takes at most one transition, advances the state's time, then samples the clip's
 * tracks at that time through write(). Triggers and booleans set by game code persist between
 * calls; a trigger is used up by the transition that needed it, while a boolean stays until it is
 * set again.
 */
#include "engine/scene/Animator.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Object.h"
#include "engine/scene/UI.h"

namespace engine {

namespace {
// Times outside the keys hold the first or last value, and a track without keys gives zero.
// Between keys at 1 and 3 with values 0 and 8, t = 1.5 gives f = 0.25 and the value 2.
Vec4 sample(const std::vector<Keyframe>& keys, float t) {
  if (keys.empty()) return Vec4(0.0f);
  if (t <= keys.front().time) return keys.front().value;
  if (t >= keys.back().time) return keys.back().value;
  // The early returns leave t inside the key range, so there is a key on both sides. Of several
  // keys at exactly t, the last becomes the left one. This needs the keys sorted by time.
  auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *it;
  const Keyframe& a = *(it - 1);
  float span = b.time - a.time;
  float f = span > 0 ? (t - a.time) / span : 1.0f;
  return a.value + (b.value - a.value) * f;
}
}  // namespace

namespace {
Value boolsOf(const Animator& a) {
  Value b = Value::object();
  for (auto& [k, v] : a.bools()) b.set(k, v);
  return b;
}

const FieldTable<Animator> fieldTable = {
    {"enabled", [](const Animator& c) { return Inspector::toJson(c.enabled()); }},
    {"controller", [](const Animator& c) { return Inspector::toJson(c.controller() ? c.controller()->name : ""); }},
    {"state", [](const Animator& c) { return Inspector::toJson(c.currentState()); }},
    {"bools", boolsOf},
};
}  // namespace

void Animator::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }

// Looks up without inserting, so asking for an unset parameter gives false and adds nothing to
// bools().
bool Animator::getBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

// Pending triggers are dropped, but booleans carry over to the new controller.
void Animator::setController(std::shared_ptr<AnimController> c) {
  controller_ = std::move(c);
  state_ = controller_ ? controller_->defaultState : 0;
  time_ = 0.0f;
  triggers_.clear();
}

// Returns a reference, so the empty case needs a string that outlives the call.
const std::string& Animator::currentState() const {
  static const std::string none;
  if (!controller_ || state_ < 0 || state_ >= int(controller_->states.size())) return none;
  return controller_->states[size_t(state_)].name;
}

void Animator::evaluate(float dt) {
  if (!controller_ || controller_->states.empty()) return;
  const AnimController& ctl = *controller_;
  // Keeps the index valid even if defaultState lies outside the list.
  state_ = std::clamp(state_, 0, int(ctl.states.size()) - 1);
  const AnimState& cur = ctl.states[size_t(state_)];
  float clipLen = cur.clip ? cur.clip->length : 0.0f;
  // Order in the list is priority: the first transition whose conditions all hold wins.
  for (auto& tr : ctl.transitions) {
    if (tr.from != -1 && tr.from != state_) continue;
    // An any-state transition into the current state is skipped, or a boolean that stays true
    // would restart that state on every call.
    if (tr.from == -1 && tr.to == state_) continue;
    // time_ is in clip time, already scaled by speed: a clip of length 2 at speed 0.5 ends after 4
    // seconds. A state without a clip has length 0 and so does not wait.
    if (tr.afterClipEnds && time_ < clipLen) continue;
    bool ok = true;
    for (auto& c : tr.conditions) {
      if (c.kind == AnimCondition::Trigger)
        ok = ok && triggers_.count(c.parameter);
      else if (c.kind == AnimCondition::IsTrue)
        ok = ok && getBool(c.parameter);
      else
        ok = ok && !getBool(c.parameter);
    }
    if (!ok) continue;
    // Triggers are used up only once every condition has held; until then they stay set for a
    // later call.
    for (auto& c : tr.conditions)
      if (c.kind == AnimCondition::Trigger) triggers_.erase(c.parameter);
    state_ = std::clamp(tr.to, 0, int(ctl.states.size()) - 1);
    time_ = 0.0f;
    break;
  }
  // Looked up again because a transition may have changed state_. The new state advances by this
  // call's dt at its own speed.
  const AnimState& st = ctl.states[size_t(state_)];
  time_ += dt * st.speed;
  if (st.clip) {
    float t = time_;
    // Only the sampling time wraps, as time_ must keep growing for afterClipEnds: with length 1.5,
    // a time_ of 4 samples at 1.
    if (st.clip->loop && st.clip->length > 0) t = std::fmod(t, st.clip->length);
    write(*st.clip, t);
    // Still moving: the loop does not rest. A clip played through holds its last pose.
    if (st.clip->loop || t < st.clip->length) engine().keepAwake();
  }
}

// A track whose target is not found is skipped, and the others still apply.
void Animator::write(const AnimClip& clip, float t) {
  for (auto& track : clip.tracks) {
    Object* target = track.path.empty() ? &object() : object().find(track.path);
    if (!target) continue;
    Vec4 v = sample(track.keys, t);
    switch (track.property) {
      case AnimProperty::LocalPosition:
        target->transform.setLocalPosition(Vec3(v));
        break;
      case AnimProperty::LocalEuler:
        target->transform.setLocalEulerAngles(Vec3(v));
        break;
      case AnimProperty::LocalScale:
        target->transform.setLocalScale(Vec3(v));
        break;
      case AnimProperty::AnchoredPosition:
        if (auto rt = target->get<RectTransform>()) rt->anchoredPosition = Vec2(v);
        break;
      // Changes the alpha of each Graphic on the target itself, leaving the colour and the child
      // objects alone.
      case AnimProperty::GraphicAlpha:
        for (auto& c : target->components())
          if (auto g = dynamic_cast<Graphic*>(c.get())) g->color.a = v.x;
        break;
    }
  }
}

}  // namespace engine
