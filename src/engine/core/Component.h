#pragma once
// The base of every behaviour component. The engine calls the hooks in the
// order the frame loop gives (docs/architecture.md).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Object;
class Engine;
class Inspector;
class Transform;

class Component : public std::enable_shared_from_this<Component> {
 public:
  virtual ~Component() = default;

  // The class name, as scripts and dumps know it ("@AllPopChecker").
  virtual const char* typeName() const = 0;
  // Lists the public fields for `dump`.
  virtual void inspect(Inspector&) const {}

  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  // A component that does not override this is left out of the per-frame
  // pass after its first call (overrides must not call it).
  virtual void update();
  virtual void onDisable() {}
  virtual void onDestroy() {}
  // Pointer events on this object's collider.
  virtual void onPointerOver() {}
  virtual void onPointerDown() {}
  virtual void onPointerUp() {}

  Object& object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;

  // A component takes part in the frame only while enabled and its object is
  // active in the hierarchy.
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Routines owned by this component; they end when its object is
  // deactivated or destroyed.
  void startRoutine(Routine routine);
  void stopAllRoutines();
  std::vector<Routine>& routines() { return routines_; }

  // Delayed calls by name, in game time; they end with a destroyed object.
  void invoke(const std::string& name, double delaySeconds, std::function<void()> call);
  bool isInvoking(const std::string& name) const;
  void cancelInvoke(const std::string& name);

  template <class T>
  Ref<T> refAs() {
    return Ref<T>(std::static_pointer_cast<T>(shared_from_this()));
  }

  // A singleton's wake-time rule: the first one awake stores itself in the
  // class's static handle. Whether this component is the one it holds.
  template <class T>
  bool claimSingleton(Ref<T>& slot) {
    if (!slot) slot = refAs<T>();
    return slot.get() == this;
  }

  // The engine's own kinds it looks for every frame, so that finding them
  // needs no cast of every component. Set by those classes' constructors.
  enum Role : uint16_t {
    kCameraRole = 1,
    kColliderRole = 2,
    kCanvasRole = 4,
    kAnimatorRole = 8,
    kMeshRole = 16,          // MeshRenderer
    kImageRole = 32,         // UI Image
    kTextRole = 64,          // UI Text
    kScrollRole = 128,       // ScrollView: clips what lies under it
    kRectRole = 256,         // RectTransform
    kGraphicRole = 512,      // UI Graphic (images, texts): may catch the pointer
    kSelectableRole = 1024,  // buttons and fields: catch the pointer
    kGridRole = 2048         // GridLayout
  };
  static constexpr unsigned kDrawRoles = kMeshRole | kImageRole | kTextRole | kScrollRole;
  static constexpr unsigned kUiRoles =
      kCanvasRole | kScrollRole | kRectRole | kGraphicRole | kSelectableRole | kGridRole;
  bool hasRole(Role r) const { return (roles_ & r) != 0; }
  unsigned roles() const { return roles_; }

 protected:
  uint16_t roles_ = 0;

 private:
  friend class Object;
  friend class Engine;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableCalled_ = false;   // onEnable ran and onDisable has not
  bool noUpdate_ = false;       // update() is the base class's empty one
  bool routineListed_ = false;  // in the engine's list of routine owners
  size_t cacheOrder_ = 0;       // position in the engine's frame lists, scene order
  uint64_t cacheVersion_ = 0;   // the hierarchy version those lists were built at
  std::vector<Routine> routines_;
};

// Whether a component class declares its own hook (`&T::update`): a
// pointer to an inherited member has the type of the class declaring it.
template <class T, class Member>
constexpr bool ownsHook(Member) {
  return !std::is_same_v<Member, void (Component::*)()>;
}

// Bumped whenever a component is enabled or disabled.
uint64_t enableVersion();

template <class T>
Ref<T> refOf(T* c) {
  if (!c) return {};
  return c->template refAs<T>();
}

}  // namespace engine

// Declares the class name a component is known by in scripts, dumps and
// the names of its operations.
#define POPIT_COMPONENT(Name)                                \
  static constexpr const char* className() { return #Name; } \
  const char* typeName() const override { return className(); }
