#pragma once
// The root of a toy: counts the presses of the side that faces the player,
// flips the toy when the side is done, and spins it on request. With reduced
// motion the flip and the spin are short fades: the toy fades out, comes
// back on its other side (the flip machine's "SnapToBack"/"SnapToFront"),
// and fades in; presses keep the same pauses as with the moves.
#include <cstdint>
#include <string>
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
  void onDestroy() override;

  // After every accepted press of one of this toy's bubbles.
  void CheckPopStatus();
  // The spin button: starts a spin, or stops it and turns the toy back.
  void Rotation360Degree();
  // The flip just asked for does not happen: the toy stays as it is (a fade
  // under way is called off and its veil taken away).
  void CancelFlip();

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
  // Fades the toy out, sets the flip machine's trigger, fades it back in;
  // with `allowAfter`, presses come back once it is shown again.
  engine::Routine FadeThrough(std::string trigger, bool allowAfter);

  bool isAutoRotating = false;
  bool animationStartedRotating = false;
  bool rotatedByFade = false;
  bool fading_ = false;
  int fadeCount_ =
      0;  // a fade runs on while no later one or a cancel came  // the spin shown as a fade to the other side
  engine::Vec3 update_rotation{0.0f};
};

}  // namespace game
