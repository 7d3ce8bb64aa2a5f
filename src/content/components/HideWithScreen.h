#pragma once
// Hides every child of its object while `screen` is hidden. An overlay that
// must draw above a screen's 3D objects lies after the screen rather than
// inside it (they draw in UI order, and the screen's toy is its last
// child); this keeps its panels from outliving the screen.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace content {

class HideWithScreen : public engine::Component {
 public:
  POPIT_COMPONENT(HideWithScreen)
  void update() override;

  engine::Ref<engine::Object> screen;
};

}  // namespace content
