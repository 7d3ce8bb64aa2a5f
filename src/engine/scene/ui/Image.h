#pragma once
// A picture or a rounded panel on the canvas.
#include <memory>

#include "engine/scene/Render.h"
#include "engine/scene/ui/Graphic.h"

namespace engine {

class Image : public Graphic {
 public:
  POPIT_COMPONENT(Image)
  Image() { roles_ |= kImageRole; }
  void inspect(Inspector& out) const override;
  std::shared_ptr<Sprite> sprite;
  float cornerRadius = 0.0f;  // canvas pixels, for rounded panels
  bool preserveAspect = false;
};

}  // namespace engine
