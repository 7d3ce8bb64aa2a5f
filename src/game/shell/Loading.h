#pragma once
// Shows the loading-finish button when the scene's content says the
// loading cover is done (for instance at the end of its animation).
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace game {

class Loading : public engine::Component {
 public:
  POPIT_COMPONENT(Loading)
  void inspect(engine::Inspector& out) const override;

  // Called by the scene's content; no game code calls it.
  void LoadGameScene();

  engine::Ref<engine::Object> LoadingFinshButton;
};

}  // namespace game
