/*
 * Fits a canvas of reference pixels to a screen and to the 3D scene. One scale, from scaleFor,
 * gives both the canvas size and the conversion of rectangles to the screen. A full layout sets
 * the root rectangle, places the canvas before the camera and then lays out the children.
 */
#include "engine/scene/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/scene/Pointer.h"
#include "engine/scene/UI.h"

namespace engine {

namespace {
const FieldTable<Canvas> fieldTable = {
    {"referenceResolution", &Canvas::referenceResolution},
};
}  // namespace

void Canvas::inspect(Inspector& out) const { fieldTable.inspect(*this, out); }
void Canvas::awake() {}
void Canvas::onDestroy() {}

// Screen pixels to one canvas pixel. The smaller ratio wins, so the whole reference area fits: at
// 1080 x 1920, a 1080 x 2400 screen gives min(1, 1.25) = 1.
float Canvas::scaleFor(Vec2 screen) const {
  return std::min(screen.x / referenceResolution.x, screen.y / referenceResolution.y);
}

Vec2 Canvas::sizeFor(Vec2 screen) const { return screen / scaleFor(screen); }

void Canvas::layout(Vec2 screen) {
  Vec2 size = sizeFor(screen);
  Object& root = object();
  if (auto rt = root.get<RectTransform>()) {
    rt->rectMin = {0, 0};
    rt->rectSize = size;
  }
  placeBeforeCamera(size);
  layoutUiChildren(root, {0, 0}, size, size * 0.5f);
}

void Canvas::placeBeforeCamera(Vec2 size) {
  Camera* cam = Camera::main();
  if (!cam) return;
  Object& root = object();
  const PlacedFrom from{cam,
                        hierarchyVersion(),
                        cam->transform().writesUpward(),
                        root.transform.writesUpward(),
                        cam->fieldOfView,
                        planeDistance,
                        size.y};
  if (from == placedFrom_) return;
  // The height the camera sees at planeDistance, which the canvas is scaled to fill: 60 degrees at
  // distance 10 gives about 11.55.
  float worldH = 2.0f * planeDistance * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
  float s = worldH / size.y;
  Quat rot = cam->transform().rotation();
  root.transform.setPosition(cam->transform().position() + rot * Vec3(0, 0, planeDistance));
  root.transform.setRotation(rot);
  // Canvas x runs right and y up, as seen through the camera.
  root.transform.setLocalScale(Vec3(s, s, s));
  // Its own writes just now are not a change (nor the camera's, were it under the canvas).
  placedFrom_ = from;
  placedFrom_.cameraWrites = cam->transform().writesUpward();
  placedFrom_.ownWrites = root.transform.writesUpward();
}

Rect Canvas::toScreen(Vec2 min, Vec2 size, Vec2 screen) const {
  float s = scaleFor(screen);
  // Flips y, since canvas y runs up: at scale 0.5 on a 960-high screen, a 100-high rectangle at y
  // 200 has its top at 960 - 300 * 0.5 = 810.
  return {min.x * s, screen.y - (min.y + size.y) * s, size.x * s, size.y * s};
}

Canvas* Canvas::main() { return Engine::hasCurrent() ? static_cast<Canvas*>(Engine::current().mainCanvas()) : nullptr; }

}  // namespace engine
