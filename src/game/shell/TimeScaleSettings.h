#pragma once
// On a panel: game time stands still while the panel is shown. It keeps no
// count, so hiding any pausing panel lets time run again.
#include "engine/core/Component.h"

namespace game {

class TimeScaleSettings : public engine::Component {
 public:
  POPIT_COMPONENT(TimeScaleSettings)
  void onEnable() override;
  void onDisable() override;
};

}  // namespace game
