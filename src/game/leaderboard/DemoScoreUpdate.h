#pragma once
// Country detection: once per launch, the public IP from the echo service,
// then its country from the geolocation service, stored for the leaderboard.
#include "engine/core/Component.h"

namespace game {

class DemoScoreUpdate : public engine::Component {
 public:
  POPIT_COMPONENT(DemoScoreUpdate)
  void start() override;

  // Re-sends the country's total plus any pending pops.
  void DemoUpdate();

 private:
  engine::Routine SetCountry();
};

}  // namespace game
