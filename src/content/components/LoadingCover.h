#pragma once
// The loading cover's bar fills over a moment of game time; then the cover
// offers its "Play" button (Loading.LoadGameScene).
#include "engine/core/Component.h"
#include "engine/scene/UI.h"
#include "game/shell/Loading.h"

namespace content {

class LoadingCover : public engine::Component {
 public:
  POPIT_COMPONENT(LoadingCover)
  void inspect(engine::Inspector& out) const override;
  void update() override;

  engine::Ref<engine::ProgressBar> bar;
  engine::Ref<game::Loading> loading;
  float seconds = 0.8f;
  float elapsed = 0;
  bool done = false;
};

}  // namespace content
