#pragma once
// The base of everything drawn on a canvas: a colour, and whether it catches the pointer.
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Shared by everything drawn on the canvas.
class Graphic : public Component {
 public:
  Graphic() { roles_ |= kGraphicRole; }
  void inspect(Inspector& out) const override;
  Vec4 color{1.0f};
  // Catches the pointer: what lies beneath gets nothing.
  bool raycastTarget = false;
};

}  // namespace engine
