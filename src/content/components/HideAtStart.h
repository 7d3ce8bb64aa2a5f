#pragma once
// Hidden once every object has woken: the leaderboard panel holds the
// HighScores singleton, which must register with the scene.
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace content {

class HideAtStart : public engine::Component {
 public:
  POPIT_COMPONENT(HideAtStart)
  void start() override { object().setActive(false); }
};

}  // namespace content
