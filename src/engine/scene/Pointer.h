#pragma once
// The primary pointer (left mouse button or first touch), the camera that
// casts its ray, and the box colliders the ray hits.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Engine;
class Object;

struct Pointer {
  Vec2 position{0.0f};  // screen pixels, origin at the top left
  bool held = false;
  bool pressedThisFrame = false;
  bool releasedThisFrame = false;
  bool present = false;  // a mouse over the window, or a finger down

  // Back ends and scripts call these between frames.
  void moveTo(Vec2 p) {
    position = p;
    present = true;
  }
  void press() {
    if (!held) pressedThisFrame = true;
    held = true;
    present = true;
  }
  void release() {
    if (held) releasedThisFrame = true;
    held = false;
  }
};

class Camera : public Component {
 public:
  POPIT_COMPONENT(Camera)
  Camera() { roles_ |= kCameraRole; }
  void inspect(Inspector& out) const override;
  void awake() override;
  void onDestroy() override;

  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.1f;
  float farPlane = 1000.0f;
  Vec4 clearColor{0.93f, 0.9f, 0.96f, 1.0f};

  static Camera* main();

  // The camera looks along its local +z with +y up.
  Mat4 view() const;
  Mat4 projection(float aspect) const;
  Mat4 viewProjection(Vec2 screen) const;
  Ray screenPointToRay(Vec2 screenPx, Vec2 screen) const;
  // Returns false for a point behind the camera.
  bool worldToScreen(Vec3 world, Vec2 screen, Vec2& out) const;
};

class BoxCollider : public Component {
 public:
  POPIT_COMPONENT(BoxCollider)
  BoxCollider() { roles_ |= kColliderRole; }
  void inspect(Inspector& out) const override;

  Vec3 center{0.0f};
  Vec3 size{1.0f};

  // Distance along the ray to the box, in world units, or a negative value.
  float raycast(const Ray& ray) const;
  // The same for a ray already in the space of this object's parent; the
  // answer is in units of that ray's parameter.
  float raycastFromParent(Vec3 origin, Vec3 direction) const;
  float raycastFromParent(Vec3 origin, Vec3 direction, Vec3 inverseDirection) const;
  // The box projected to the screen.
  Rect screenRect(const Camera& cam, Vec2 screen) const;
};

// The nearest enabled collider of an active object that the ray hits.
BoxCollider* raycastColliders(Engine& engine, const Ray& ray);

}  // namespace engine
