#pragma once
// Box colliders, hit by the ray from the camera through the pointer.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Camera;
class Engine;

class BoxCollider : public Component {
 public:
  POPIT_COMPONENT(BoxCollider)
  BoxCollider() { roles_ |= kColliderRole; }
  void inspect(Inspector& out) const override;

  // The box in the object's own space; a change is counted as a move.
  const Vec3& center() const { return center_; }
  const Vec3& size() const { return size_; }
  void setCenter(Vec3 c);
  void setSize(Vec3 s);

  // Distance along the ray to the box, in world units, or a negative value.
  float raycast(const Ray& ray) const;
  // The same for a ray already in the space of this object's parent; the
  // answer is in units of that ray's parameter.
  float raycastFromParent(Vec3 origin, Vec3 direction) const;
  float raycastFromParent(Vec3 origin, Vec3 direction, Vec3 inverseDirection) const;
  // The box projected to the screen.
  Rect screenRect(const Camera& cam, Vec2 screen) const;

 private:
  Vec3 center_{0.0f};
  Vec3 size_{1.0f};
};

// The nearest enabled collider of an active object that the ray hits.
BoxCollider* raycastColliders(Engine& engine, const Ray& ray);

}  // namespace engine
