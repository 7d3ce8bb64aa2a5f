#pragma once
// A bar with a value and a replaceable caption.
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/scene/ui/Image.h"
#include "engine/scene/ui/Text.h"

namespace engine {

class ProgressBar : public Component {
 public:
  POPIT_COMPONENT(ProgressBar)
  void inspect(Inspector& out) const override;
  void update() override;

  float value = 0.0f;
  float maxValue = 1.0f;
  Ref<Image> fill;    // its width follows value / maxValue
  Ref<Text> caption;  // written from the caption function each frame
  std::function<std::string(float value, float maxValue)> captionFunction;
};

}  // namespace engine
