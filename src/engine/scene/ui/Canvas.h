#pragma once
// A screen-space canvas with a portrait reference resolution.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Render.h"

namespace engine {

class Canvas : public Component {
 public:
  POPIT_COMPONENT(Canvas)
  Canvas() { roles_ |= kCanvasRole; }
  void inspect(Inspector& out) const override;
  void awake() override;
  void onDestroy() override;

  Vec2 referenceResolution{1080.0f, 1920.0f};
  // Distance from the camera of the plane the canvas lies in; 3D objects
  // under UI elements are placed relative to it.
  float planeDistance = 10.0f;

  // Canvas pixels per screen pixel and the canvas size for a screen.
  float scaleFor(Vec2 screen) const;
  Vec2 sizeFor(Vec2 screen) const;
  // Lays out every rectangle and places the canvas in front of the camera.
  void layout(Vec2 screen);
  // A rectangle of canvas pixels as a screen rectangle (top-left origin).
  Rect toScreen(Vec2 min, Vec2 size, Vec2 screen) const;

  static Canvas* main();
};

}  // namespace engine
