#pragma once
// Animation state machines: parameters (triggers and booleans), states that
// play keyframed clips on transform and UI properties, and transitions.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class AnimProperty {
  LocalPosition,     // xyz
  LocalEuler,        // xyz degrees
  LocalScale,        // xyz
  AnchoredPosition,  // xy, of a RectTransform
  GraphicAlpha,      // x, of an Image or Text
};

struct Keyframe {
  float time;
  Vec4 value;
};

struct AnimTrack {
  std::string path;  // below the animated object, "" for itself
  AnimProperty property;
  std::vector<Keyframe> keys;  // sorted by time; linear between keys
};

struct AnimClip {
  std::string name;
  float length = 0.0f;
  bool loop = false;
  std::vector<AnimTrack> tracks;
};

struct AnimCondition {
  std::string parameter;
  enum Kind { Trigger, IsTrue, IsFalse } kind = Trigger;
};

struct AnimTransition {
  int from = -1;  // -1: from any state
  int to = 0;
  std::vector<AnimCondition> conditions;
  bool afterClipEnds = false;  // only once the source clip has played through
};

struct AnimState {
  std::string name;
  std::shared_ptr<AnimClip> clip;  // none: the state writes nothing
  float speed = 1.0f;
};

struct AnimController {
  std::string name;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  int defaultState = 0;
};

class Animator : public Component {
 public:
  POPIT_COMPONENT(Animator)
  Animator() { roles_ |= kAnimatorRole; }
  void inspect(Inspector& out) const override;

  void setTrigger(const std::string& name) { triggers_[name] = true; }
  void resetTrigger(const std::string& name) { triggers_.erase(name); }
  void setBool(const std::string& name, bool v) { bools_[name] = v; }
  bool getBool(const std::string& name) const;
  const std::map<std::string, bool>& bools() const { return bools_; }
  // Replaces the controller; the machine starts again in its default state.
  void setController(std::shared_ptr<AnimController> c);
  const std::shared_ptr<AnimController>& controller() const { return controller_; }
  const std::string& currentState() const;
  float stateTime() const { return time_; }

  // Switching the machine off (setEnabled(false)) leaves the pose as it is;
  // switched on again it resumes its current state's pose.

  // Run by the engine once a frame: transitions, then the pose.
  void evaluate(float dt);

 private:
  void write(const AnimClip& clip, float t);
  std::shared_ptr<AnimController> controller_;
  std::map<std::string, bool> triggers_;
  std::map<std::string, bool> bools_;
  int state_ = 0;
  float time_ = 0.0f;
};

}  // namespace engine
