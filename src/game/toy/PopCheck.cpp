#include "game/toy/PopCheck.h"

#include "engine/core/Inspect.h"
#include "engine/core/Operations.h"
#include "game/shell/HapticHandler.h"
#include "game/shell/SoundHandler.h"
#include "game/toy/AllPopChecker.h"

namespace game {

// What the scene's buttons and events are bound to.
POPIT_OPERATION(PopCheck, PopCheckingFront);
POPIT_OPERATION(PopCheck, PopCheckingBack);

namespace {
void show(const engine::Ref<engine::MeshRenderer>& r, bool on) {
  if (auto* m = r.get()) m->setEnabled(on);
}
}  // namespace

void PopCheck::inspect(engine::Inspector& out) const {
  out.field("isFrontPopped", isFrontPopped);
  out.field("FrontPop", FrontPop);
  out.field("BackPop", BackPop);
  out.field("FrontPopPressed", FrontPopPressed);
  out.field("BackPopPressed", BackPopPressed);
  out.field("all_pop", all_pop);
}

void PopCheck::PopCheckingFront() {
  // A bubble the toy does not list has no owner and stays inert.
  AllPopChecker* owner = all_pop.get();
  if (!owner || isFrontPopped || owner->isAtBackSide || !owner->isPopAllowed) return;
  isFrontPopped = true;
  isFrontPopPressed(true);
  owner->CheckPopStatus();
}

void PopCheck::PopCheckingBack() {
  AllPopChecker* owner = all_pop.get();
  if (!owner || !isFrontPopped || !owner->isAtBackSide || !owner->isPopAllowed) return;
  isFrontPopped = false;
  isFrontPopPressed(false);
  owner->CheckPopStatus();
}

void PopCheck::isFrontPopPressed(bool val) {
  show(FrontPop, !val);
  show(FrontPopPressed, val);
  show(BackPop, val);
  show(BackPopPressed, !val);
  if (auto* sound = SoundHandler::Instance.get()) sound->PlayPopSound();
  if (auto* buzz = HapticHandler::Instance.get()) buzz->PopPulse();
}

}  // namespace game
