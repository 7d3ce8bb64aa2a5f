#pragma once
// Hides an area (through the "isHide" parameter of its animation) while the
// pointer is held on this collider, and shows it again 1 s after release.
#include "engine/core/Component.h"
#include "engine/scene/Animator.h"

namespace game {

class HideOrShowArea : public engine::Component {
 public:
  POPIT_COMPONENT(HideOrShowArea)
  void inspect(engine::Inspector& out) const override;
  void onPointerDown() override;
  void onPointerUp() override;

  engine::Ref<engine::Animator> hideShowAnim;

 private:
  void ShowAgain();
};

}  // namespace game
