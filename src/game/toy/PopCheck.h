#pragma once
// One bubble of a toy: pressed in from the front, pushed back from the back.
// Its four renderers always show one of two pictures (raised front with the
// back pressed, or pressed front with the back bulging).
#include "engine/core/Component.h"
#include "engine/scene/Render.h"

namespace game {

class AllPopChecker;

class PopCheck : public engine::Component {
 public:
  POPIT_COMPONENT(PopCheck)
  void inspect(engine::Inspector& out) const override;

  // Bound to the bubble's MouseDownDetector; each acts only on its own side.
  void PopCheckingFront();
  void PopCheckingBack();

  bool isFrontPopped = false;
  engine::Ref<engine::MeshRenderer> FrontPop;
  engine::Ref<engine::MeshRenderer> BackPop;
  engine::Ref<engine::MeshRenderer> FrontPopPressed;
  engine::Ref<engine::MeshRenderer> BackPopPressed;
  // Set by the owning toy when it starts.
  engine::Ref<AllPopChecker> all_pop;

 private:
  void isFrontPopPressed(bool val);
};

}  // namespace game
