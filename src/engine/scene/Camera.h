#pragma once
// The perspective camera that draws the scene and casts the pointer's ray.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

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

 private:
  // The inverse of the view-projection the last ray was cast through, kept
  // while the camera's placement (and its parents'), lens and screen stay.
  struct RayBasis {
    bool made = false;
    uint64_t hierarchy = 0, writes = 0;
    float fieldOfView = 0, nearPlane = 0, farPlane = 0;
    Vec2 screen{0.0f};
    Mat4 inverse{1.0f};
  };
  mutable RayBasis rayBasis_;
};

}  // namespace engine
