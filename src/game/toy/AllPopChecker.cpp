/*
 * Counts presses on a toy's bubbles, turns the toy over when a side is complete, and runs the
 * spin. CheckPopStatus is the entry for presses and Rotation360Degree for the button; both close
 * isPopAllowed and hand it back later through AllowAgain. Movement goes through the animator,
 * through per-frame routines, or through FadeThrough when reduced motion is on. The routines watch
 * isAutoRotating and fadeCount_ after each wait to learn that they should end.
 */
#include "game/toy/AllPopChecker.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/play/AdventureGameHandler.h"
#include "game/shell/ComfortSettings.h"
#include "game/toy/PopCountHandler.h"

namespace game {

namespace {
// At this rate a full turn takes 3.6 seconds.
constexpr float kSpinDegreesPerSecond = 100.0f;
constexpr float kTurnBackRate = 200.0f;  // radians of direction and degrees of length, per second
constexpr double kFlipBlockSeconds = 1.0;
}  // namespace

namespace {
const engine::FieldTable<AllPopChecker> fieldTable = {
    {"AllPops", &AllPopChecker::AllPops},
    {"poped_count", &AllPopChecker::poped_count},
    {"adventure_popped", &AllPopChecker::adventure_popped},
    {"anim", &AllPopChecker::anim},
    {"isAtBackSide", &AllPopChecker::isAtBackSide},
    {"isPopAllowed", &AllPopChecker::isPopAllowed},
    {"isAdventureMode", &AllPopChecker::isAdventureMode},
};
}  // namespace

void AllPopChecker::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void AllPopChecker::start() {
  isPopAllowed = true;
  AssignReferences();
}

void AllPopChecker::onDestroy() {
  // A toy put away in the middle of a fade leaves no veil behind.
  if (fading_) ComfortSettings::veilToy(0.0f);
}

// Gives each bubble a reference back to this toy; empty entries are skipped.
void AllPopChecker::AssignReferences() {
  auto self = refAs<AllPopChecker>();
  for (auto& p : AllPops)
    if (auto* pop = p.get()) pop->all_pop = self;
}

void AllPopChecker::CheckPopStatus() {
  ++poped_count;
  ++PopCountHandler::popCount;
  ForAdventureModeOnly();
  // With 12 bubbles, the twelfth press resets the count to 0 and starts the flip, so the next side
  // counts from 1 again.
  if (poped_count == static_cast<int32_t>(AllPops.size())) {
    isPopAllowed = false;
    poped_count = 0;
    // Presses come back after 1 s whatever the length of the flip animation.
    invoke("AllowAgain", kFlipBlockSeconds, [this] { AllowAgain(); });
    if (ComfortSettings::reducedMotion())
      startRoutine(FadeThrough(isAtBackSide ? "SnapToFront" : "SnapToBack", false));
    else if (auto* a = anim.get())
      a->setTrigger(isAtBackSide ? "ToFront" : "ToBack");
    // Toggled last, because the trigger above is chosen from the side the toy is leaving.
    isAtBackSide = !isAtBackSide;
  }
}

void AllPopChecker::ForAdventureModeOnly() {
  if (!isAdventureMode) return;
  ++adventure_popped;
  auto* adventure = AdventureGameHandler::Instance.get();
  if (!adventure) return;
  adventure->CountAllPopped();
  // Both sides count, so a toy of 12 bubbles completes at 24. Unlike poped_count, this total is
  // not reset at the flip, and the equality test lets it match just once as the count rises.
  if (adventure_popped == 2 * static_cast<int32_t>(AllPops.size())) adventure->ModelCompletedSuccess();
}

void AllPopChecker::AllowAgain() { isPopAllowed = true; }

void AllPopChecker::Rotation360Degree() {
  // Tested before isPopAllowed, since starting the spin cleared that flag and the second press
  // could otherwise never stop it.
  if (animationStartedRotating) {
    animationStartedRotating = false;
    StopRotating();
  } else if (isPopAllowed) {
    animationStartedRotating = true;
    StartRotating();
  }
}

void AllPopChecker::StartRotating() {
  if (ComfortSettings::reducedMotion()) {
    // In place of the spin, the toy's other side, shown until the button
    // is pressed again.
    isPopAllowed = false;
    rotatedByFade = true;
    startRoutine(FadeThrough(isAtBackSide ? "SnapToFront" : "SnapToBack", false));
    return;
  }
  // The flip machine would otherwise keep writing the toy's rotation.
  if (auto* a = anim.get()) a->setEnabled(false);
  isPopAllowed = false;
  isAutoRotating = true;
  startRoutine(StartAutoRotation());
}

void AllPopChecker::StopRotating() {
  // The spin leaves isAtBackSide unchanged, so it still names the side to return to. The trigger
  // choice is therefore the reverse of the one in StartRotating.
  if (rotatedByFade) {
    rotatedByFade = false;
    startRoutine(FadeThrough(isAtBackSide ? "SnapToBack" : "SnapToFront", true));
    return;
  }
  isAutoRotating = false;
  update_rotation = isAtBackSide ? engine::Vec3(0.0f) : engine::Vec3(0.0f, 180.0f, 0.0f);
  startRoutine(RotationToDefault());
}

engine::Routine AllPopChecker::StartAutoRotation() {
  for (;;) {
    transform().rotateLocalY(kSpinDegreesPerSecond * engine().time().deltaTime);
    co_await engine::EndOfFrame{};
    // Checked after the wait, so a stopped spin ends before it can add another step against
    // RotationToDefault.
    if (!isAutoRotating) co_return;
  }
}

engine::Routine AllPopChecker::RotationToDefault() {
  for (;;) {
    engine::Vec3 current = transform().eulerAngles();
    if (glm::length(current - update_rotation) < 0.00001f) {
      // The animator gets the rotation back only once the target is reached; enabled sooner, it
      // would compete with this routine.
      if (auto* a = anim.get()) a->setEnabled(true);
      AllowAgain();
      co_return;
    }
    float step = kTurnBackRate * engine().time().deltaTime;
    // A frame of 0.02 s gives a step of 4, used as the limit for both direction and length.
    transform().setEulerAngles(engine::rotateTowards(current, update_rotation, step, step));
    co_await engine::EndOfFrame{};
  }
}

void AllPopChecker::CancelFlip() {
  if (auto* a = anim.get()) {
    a->resetTrigger("ToBack");
    a->resetTrigger("ToFront");
  }
  if (fading_) ComfortSettings::veilToy(0.0f);
  fading_ = false;
  // Makes a waiting FadeThrough see a number other than its own and quit without touching the
  // veil.
  ++fadeCount_;
}

// The trigger is taken by value so that the text lives in the routine across its waits.
engine::Routine AllPopChecker::FadeThrough(std::string trigger, bool allowAfter) {
  const float half = ComfortSettings::kFadeSeconds;
  // Taking a new number also retires any earlier fade still running.
  const int mine = ++fadeCount_;
  fading_ = true;
  for (float t = 0; t < half; t += engine().time().deltaTime) {
    ComfortSettings::veilToy(t / half);
    co_await engine::EndOfFrame{};
    if (mine != fadeCount_) co_return;
  }
  ComfortSettings::veilToy(1.0f);
  if (auto* a = anim.get()) a->setTrigger(trigger);
  co_await engine::EndOfFrame{};  // the machine takes the new side's pose
  // The veil runs back down: a quarter of the way through it stands at 0.75, where the first half
  // had 0.25.
  for (float t = 0; t < half; t += engine().time().deltaTime) {
    if (mine != fadeCount_) co_return;
    ComfortSettings::veilToy(1.0f - t / half);
    co_await engine::EndOfFrame{};
  }
  if (mine != fadeCount_) co_return;
  ComfortSettings::veilToy(0.0f);
  fading_ = false;
  if (allowAfter) AllowAgain();
}

}  // namespace game
