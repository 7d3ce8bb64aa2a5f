#pragma once
// Gives the progress bar on its own object the experience caption.
#include <string>

#include "engine/core/Component.h"

namespace game {

class SampleProgressbar : public engine::Component {
 public:
  POPIT_COMPONENT(SampleProgressbar)
  void start() override;

  // "Exp to next level: {0} / {1}" with the bar's value and maximum.
  static std::string Caption(int value, int maxValue);
};

}  // namespace game
