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
  // Lays out every rectangle under it from scratch, hidden ones too, and
  // places the canvas in front of the camera. The frame does not call this:
  // its layout pass (layoutUi) places only what changed.
  void layout(Vec2 screen);
  // Places the canvas's plane in front of the main camera, so that 3D objects
  // under UI elements land where their rectangles are on the screen.
  void placeBeforeCamera(Vec2 canvasSize);
  // A rectangle of canvas pixels as a screen rectangle (top-left origin).
  Rect toScreen(Vec2 min, Vec2 size, Vec2 screen) const;

  static Canvas* main();

 private:
  // What the canvas was last placed from, so that a frame whose camera,
  // lens, canvas and hierarchy stayed as they were does not place it again.
  struct PlacedFrom {
    const Component* camera = nullptr;
    uint64_t hierarchy = 0, cameraWrites = 0, ownWrites = 0;
    float fieldOfView = 0, planeDistance = 0, height = 0;
    bool operator==(const PlacedFrom&) const = default;
  };
  PlacedFrom placedFrom_;
};

}  // namespace engine
