#pragma once
// Tells the player, once and in one line, when the saved data is not as it
// should be (salvaged after damage, read-only, kept for this run only). It
// waits until the loading cover is gone, so the line is seen, not covered.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace content {

class StoreNotice : public engine::Component {
 public:
  POPIT_COMPONENT(StoreNotice)
  void update() override;
  void inspect(engine::Inspector& out) const override;

  engine::Ref<engine::Object> cover;
  bool shown = false;
};

}  // namespace content
