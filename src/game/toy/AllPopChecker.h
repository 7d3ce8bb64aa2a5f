#pragma once
// The root of a toy: counts the presses of the side that faces the player,
// flips the toy when the side is done, and spins it on request.
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/scene/Animator.h"
#include "game/toy/PopCheck.h"

namespace game {

class AllPopChecker : public engine::Component {
 public:
  POPIT_COMPONENT(AllPopChecker)
  void inspect(engine::Inspector& out) const override;
  void start() override;

  // After every accepted press of one of this toy's bubbles.
  void CheckPopStatus();
  // The spin button: starts a spin, or stops it and turns the toy back.
  void Rotation360Degree();

  std::vector<engine::Ref<PopCheck>> AllPops;
  int32_t poped_count = 0;
  int32_t adventure_popped = 0;
  engine::Ref<engine::Animator> anim;
  bool isAtBackSide = false;
  // One flag shared by every blocker (flip, spin, play controllers): the last
  // writer wins.
  bool isPopAllowed = false;
  bool isAdventureMode = false;

 private:
  void AllowAgain();
  void StartRotating();
  void StopRotating();
  void ForAdventureModeOnly();
  void AssignReferences();
  engine::Routine StartAutoRotation();
  engine::Routine RotationToDefault();

  bool isAutoRotating = false;
  bool animationStartedRotating = false;
  engine::Vec3 update_rotation{0.0f};
};

}  // namespace game
