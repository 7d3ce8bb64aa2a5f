/*
 * Keeps the scene tree's links, placements and activity in step. World placements are worked out
 * on demand by walking from a node up through its parents, with nothing cached here. Changes to
 * links, active flags or components bump the hierarchy version. setParent() and setActive()
 * compare activity in the hierarchy before and after the change, and call the engine's activate or
 * deactivate only on a flip. Parents own their children through shared pointers; the link back up
 * is a plain pointer.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Operations.h"

namespace engine {

uint64_t detail::hierarchyVersionValue = 1;
uint64_t detail::colliderMovesValue = 1;

// Shows or hides an object: what a menu button that opens a panel is bound to.
POPIT_OPERATION(Object, setActive);

void markHierarchyChanged() {
  ++detail::hierarchyVersionValue;
  if (Engine::hasCurrent()) Engine::current().dropFrameCache();
}

// ---- Transform ----

Mat4 Transform::localMatrix() const {
  // Translation * rotation * scale: a point is scaled first, then turned, then moved.
  Mat4 m = glm::translate(Mat4(1.0f), localPosition_);
  m *= glm::mat4_cast(localRotation_);
  m = glm::scale(m, localScale_);
  return m;
}

uint64_t Transform::writesUpward() const {
  uint64_t sum = writes_;
  for (Object* p = owner ? owner->parent() : nullptr; p; p = p->parent()) sum += p->transform.writes_;
  return sum;
}

Mat4 Transform::worldMatrix() const {
  Mat4 m = localMatrix();
  for (Object* p = owner ? owner->parent() : nullptr; p; p = p->parent()) m = p->transform.localMatrix() * m;
  return m;
}

Vec3 Transform::position() const { return Vec3(worldMatrix()[3]); }

// Takes the world point through the inverse of the parent's world matrix, so no scale above may be
// zero.
void Transform::setPosition(Vec3 world) {
  Object* p = owner ? owner->parent() : nullptr;
  setLocalPosition(p ? Vec3(glm::inverse(p->transform.worldMatrix()) * Vec4(world, 1.0f)) : world);
}

Quat Transform::rotation() const {
  Quat q = localRotation_;
  for (Object* p = owner ? owner->parent() : nullptr; p; p = p->parent()) q = p->transform.localRotation_ * q;
  return glm::normalize(q);
}

void Transform::setRotation(Quat world) {
  Object* p = owner ? owner->parent() : nullptr;
  setLocalRotation(p ? glm::normalize(glm::inverse(p->transform.rotation()) * world) : glm::normalize(world));
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(Vec3 degrees) { setRotation(quatFromEuler(degrees)); }
Vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation_); }
void Transform::setLocalEulerAngles(Vec3 degrees) { setLocalRotation(quatFromEuler(degrees)); }

// Multiplies the scales axis by axis and leaves rotations out: under a parent scaled (2, 1, 1), a
// child turned 90 degrees about z still reports (2, 1, 1), though its own y axis is the one
// stretched.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Object* p = owner ? owner->parent() : nullptr; p; p = p->parent()) s *= p->transform.localScale_;
  return s;
}

void Transform::rotateLocalY(float degrees) {
  setLocalRotation(glm::normalize(localRotation_ * glm::angleAxis(glm::radians(degrees), Vec3(0, 1, 0))));
}

Vec3 Transform::transformPoint(Vec3 local) const { return Vec3(worldMatrix() * Vec4(local, 1.0f)); }
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
  return Vec3(glm::inverse(worldMatrix()) * Vec4(world, 1.0f));
}

// ---- Object ----

Object::Object(std::string n) : name(std::move(n)) { transform.owner = this; }

// A child held elsewhere outlives its parent, and its plain parent pointer would dangle.
Object::~Object() {
  for (auto& c : children_) c->parent_ = nullptr;
}

std::shared_ptr<Object> Object::make(std::string name) { return std::make_shared<Object>(std::move(name)); }

Object& Object::addChild(std::string childName) {
  auto o = make(std::move(childName));
  o->setParent(this);
  return *o;
}

Scene* Object::scene() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->rootScene_;
}

bool Object::activeInHierarchy() const {
  for (const Object* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return scene() != nullptr;
}

// Erasing from the parent's list can release the last owner, which is why setParent() holds a
// shared pointer across this call.
void Object::detachFromParent() {
  markHierarchyChanged();
  if (parent_) {
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [this](auto& p) { return p.get() == this; });
    if (it != sib.end()) sib.erase(it);
    parent_ = nullptr;
  } else if (rootScene_) {
    rootScene_->removeRoot(this);
    rootScene_ = nullptr;
  }
}

// newParent must lie outside this object's own subtree, as upward walks end only at a null parent.
// Null leaves the object without a scene and so inactive, which is why deactivation goes through
// the current engine.
void Object::setParent(Object* newParent) {
  auto self = shared_from_this();  // keeps this alive while it moves
  bool wasActive = activeInHierarchy();
  detachFromParent();
  parent_ = newParent;
  markHierarchyChanged();
  if (newParent) newParent->children_.push_back(self);
  bool nowActive = activeInHierarchy();
  Scene* sc = scene();
  if (sc && nowActive && !wasActive)
    sc->engine().activate(*this);
  else if (wasActive && !nowActive && Engine::hasCurrent())
    Engine::current().deactivate(*this);
}

// Siblings may share a name: for "a/b", if the first a has no b, the search goes on to the next a.
Object* Object::find(const std::string& path) const {
  if (path.empty()) return const_cast<Object*>(this);
  size_t slash = path.find('/');
  std::string head = path.substr(0, slash);
  for (auto& c : children_) {
    if (c->name == head) {
      if (slash == std::string::npos) return c.get();
      if (auto f = c->find(path.substr(slash + 1))) return f;
    }
  }
  return nullptr;
}

std::string Object::path() const { return parent_ ? parent_->path() + "/" + name : name; }

int Object::siblingIndex() const {
  if (!parent_) return 0;
  for (size_t i = 0; i < parent_->children_.size(); ++i)
    if (parent_->children_[i].get() == this) return int(i);
  return 0;
}

void Object::setActive(bool on) {
  if (active_ == on) return;
  bool was = activeInHierarchy();
  active_ = on;
  markHierarchyChanged();
  bool now = activeInHierarchy();
  Scene* sc = scene();
  if (!sc) return;
  // Under an inactive parent both was and now are false, so only the flag changes.
  if (now && !was)
    sc->engine().activate(*this);
  else if (was && !now)
    sc->engine().deactivate(*this);
}

void Object::attachComponent(std::shared_ptr<Component> c) {
  c->object_ = this;
  if (c->hasRole(Component::kColliderRole)) carriesCollider_ = true;
  components_.push_back(c);
  // get() also caches misses as null, which this component may now answer.
  typeCache_.clear();
  markHierarchyChanged();
  if (activeInHierarchy() && !scene()->engine().building()) {
    Engine& e = scene()->engine();
    if (!c->awoken_) {
      c->awoken_ = true;
      c->awake();
    }
    // Activity is checked afresh because awake() may have disabled the component, deactivated the
    // object or already led to onEnable().
    if (c->enabled_ && !c->enableCalled_ && c->object_->activeInHierarchy()) {
      c->enableCalled_ = true;
      c->onEnable();
    }
    (void)e;
  }
}

}  // namespace engine
