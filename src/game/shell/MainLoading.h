#pragma once
// In the first scene: once enabled, waits a moment of game time and loads
// the game scene, which replaces the first one.
#include "engine/core/Component.h"

namespace game {

class MainLoading : public engine::Component {
 public:
  POPIT_COMPONENT(MainLoading)
  void onEnable() override;

  static constexpr const char* kGameScene = "Game";
  static constexpr double kWaitSeconds = 0.3;

 private:
  engine::Routine StartGame();
};

}  // namespace game
