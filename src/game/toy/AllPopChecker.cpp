#include "game/toy/AllPopChecker.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "game/play/AdventureGameHandler.h"
#include "game/toy/PopCountHandler.h"

namespace game {

namespace {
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

void AllPopChecker::AssignReferences() {
  auto self = refAs<AllPopChecker>();
  for (auto& p : AllPops)
    if (auto* pop = p.get()) pop->all_pop = self;
}

void AllPopChecker::CheckPopStatus() {
  ++poped_count;
  ++PopCountHandler::popCount;
  ForAdventureModeOnly();
  if (poped_count == static_cast<int32_t>(AllPops.size())) {
    isPopAllowed = false;
    poped_count = 0;
    // Presses come back after 1 s whatever the length of the flip animation.
    invoke("AllowAgain", kFlipBlockSeconds, [this] { AllowAgain(); });
    if (auto* a = anim.get()) a->setTrigger(isAtBackSide ? "ToFront" : "ToBack");
    isAtBackSide = !isAtBackSide;
  }
}

void AllPopChecker::ForAdventureModeOnly() {
  if (!isAdventureMode) return;
  ++adventure_popped;
  auto* adventure = AdventureGameHandler::Instance.get();
  if (!adventure) return;
  adventure->CountAllPopped();
  if (adventure_popped == 2 * static_cast<int32_t>(AllPops.size())) adventure->ModelCompletedSuccess();
}

void AllPopChecker::AllowAgain() { isPopAllowed = true; }

void AllPopChecker::Rotation360Degree() {
  if (animationStartedRotating) {
    animationStartedRotating = false;
    StopRotating();
  } else if (isPopAllowed) {
    animationStartedRotating = true;
    StartRotating();
  }
}

void AllPopChecker::StartRotating() {
  // The flip machine would otherwise keep writing the toy's rotation.
  if (auto* a = anim.get()) a->setEnabled(false);
  isPopAllowed = false;
  isAutoRotating = true;
  startRoutine(StartAutoRotation());
}

void AllPopChecker::StopRotating() {
  isAutoRotating = false;
  update_rotation = isAtBackSide ? engine::Vec3(0.0f) : engine::Vec3(0.0f, 180.0f, 0.0f);
  startRoutine(RotationToDefault());
}

engine::Routine AllPopChecker::StartAutoRotation() {
  for (;;) {
    transform().rotateLocalY(kSpinDegreesPerSecond * engine().time().deltaTime);
    co_await engine::EndOfFrame{};
    if (!isAutoRotating) co_return;
  }
}

engine::Routine AllPopChecker::RotationToDefault() {
  for (;;) {
    engine::Vec3 current = transform().eulerAngles();
    if (glm::length(current - update_rotation) < 0.00001f) {
      if (auto* a = anim.get()) a->setEnabled(true);
      AllowAgain();
      co_return;
    }
    float step = kTurnBackRate * engine().time().deltaTime;
    transform().setEulerAngles(engine::rotateTowards(current, update_rotation, step, step));
    co_await engine::EndOfFrame{};
  }
}

}  // namespace game
