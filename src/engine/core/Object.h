#pragma once
// Scene objects: a named node of the scene tree with an active flag, a
// transform, children and components.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {

class Scene;
class Object;

// Bumped whenever the shape of any scene changes (an object activated or
// deactivated, moved, attached, detached, or given a component), so that the
// engine can keep its per-frame lists until then.
namespace detail {
extern uint64_t hierarchyVersionValue;
}
inline uint64_t hierarchyVersion() { return detail::hierarchyVersionValue; }
void markHierarchyChanged();

// Bumped whenever the placement of an object that carries a collider is
// written, or a collider's box, or a collider is enabled or disabled, so
// that the pointer's ray can keep its boxes until then.
namespace detail {
extern uint64_t colliderMovesValue;
}
inline uint64_t colliderMoves() { return detail::colliderMovesValue; }

// An object's placement in its parent's space. Every write goes through a
// setter, which counts it when it changes the value: what is derived from a
// placement (a camera's ray, the colliders' boxes) is made again only when
// the count has moved. (A value equal to the one held is left as it was.)
class Transform {
 public:
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(Vec3 p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    written();
  }
  void setLocalRotation(Quat q) {
    if (q == localRotation_) return;
    localRotation_ = q;
    written();
  }
  void setLocalScale(Vec3 s) {
    if (s == localScale_) return;
    localScale_ = s;
    written();
  }
  // How many times this placement was changed; it only grows.
  uint64_t writes() const { return writes_; }
  // The writes of this placement and of every one above it, summed: it
  // moves whenever any of them is written (a new parent changes the
  // hierarchy's version instead).
  uint64_t writesUpward() const;

  Object* owner = nullptr;

  Mat4 localMatrix() const;
  Mat4 worldMatrix() const;
  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const;  // world, each in [0, 360)
  void setEulerAngles(Vec3 degrees);
  Vec3 localEulerAngles() const;
  void setLocalEulerAngles(Vec3 degrees);
  Vec3 lossyScale() const;
  // Turns about the object's own vertical axis, positive sense, in degrees.
  void rotateLocalY(float degrees);
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;

 private:
  inline void written();

  Vec3 localPosition_{0.0f};
  Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  Vec3 localScale_{1.0f};
  uint64_t writes_ = 0;
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  explicit Object(std::string name = "Object");
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  std::string name;
  Transform transform;

  // Builds a detached object; attach it with setParent or Scene::addRoot.
  static std::shared_ptr<Object> make(std::string name);
  // Creates a child under this object (awake and enabled at once when this
  // object is active in a running scene).
  Object& addChild(std::string childName);

  Object* parent() const { return parent_; }
  void setParent(Object* newParent);  // keeps the local placement
  const std::vector<std::shared_ptr<Object>>& children() const { return children_; }
  Object* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  Object* find(const std::string& path) const;  // "a/b/c" below this object
  std::string path() const;                     // from the scene root
  int siblingIndex() const;

  bool activeSelf() const { return active_; }
  bool activeInHierarchy() const;
  void setActive(bool on);

  Scene* scene() const;
  bool destroyed() const { return destroyPending_; }

  template <class T, class... Args>
  T& add(Args&&... args) {
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *c;
    // A class with the base's empty update or start is never visited for
    // them: a toy's hidden renderers would otherwise be walked every frame.
    if constexpr (!ownsHook<T>(&T::update)) c->noUpdate_ = true;
    if constexpr (!ownsHook<T>(&T::start)) c->started_ = true;
    attachComponent(c);
    return ref;
  }
  template <class T>
  T* get() const {
    // Components are only ever added, so the answer per type is kept until then.
    const void* key = typeKey<T>();
    for (auto& [k, found] : typeCache_)
      if (k == key) return static_cast<T*>(found);
    T* result = nullptr;
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) {
        result = p;
        break;
      }
    typeCache_.emplace_back(key, static_cast<void*>(result));
    return result;
  }
  // The component on this object, or else on its first child.
  template <class T>
  T* getHereOrFirstChild() const {
    if (auto p = get<T>()) return p;
    if (auto c = child(0)) return c->get<T>();
    return nullptr;
  }
  template <class T>
  void getInChildren(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (auto p = dynamic_cast<T*>(c.get())) out.push_back(p);
    for (auto& ch : children_) ch->getInChildren(out);
  }
  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  Ref<Object> ref() { return Ref<Object>(shared_from_this()); }

 private:
  friend class Scene;
  friend class Engine;
  template <class T>
  static const void* typeKey() {
    static const char key = 0;
    return &key;
  }
  void attachComponent(std::shared_ptr<Component> c);
  // Runs wake and enable (or disable) after an activity change.
  void refreshActivity();
  void detachFromParent();
  // Tells the engine of this object's scene, if any, that the tree changed.
  void treeChanged() const;

  Object* parent_ = nullptr;
  Scene* rootScene_ = nullptr;  // set on scene roots only
  std::vector<std::shared_ptr<Object>> children_;
  std::vector<std::shared_ptr<Component>> components_;
  mutable std::vector<std::pair<const void*, void*>> typeCache_;
  bool active_ = true;
  bool destroyPending_ = false;
  bool carriesCollider_ = false;  // a collider was added (components are never taken off)
  friend class Transform;
};

inline void Transform::written() {
  ++writes_;
  if (owner && owner->carriesCollider_) ++detail::colliderMovesValue;
}

}  // namespace engine
