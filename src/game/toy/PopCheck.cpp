#include "game/toy/PopCheck.h"

#include <algorithm>

#include "engine/core/Fields.h"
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

// The bubble's width in toy units, from its raised dome (0 without one).
float widthOf(const engine::Ref<engine::MeshRenderer>& r) {
  auto* m = r.get();
  if (!m || !m->mesh) return 0.0f;
  engine::Vec3 size = m->mesh->boundsMax - m->mesh->boundsMin;
  return std::max(size.x, size.y);
}
}  // namespace

namespace {
const engine::FieldTable<PopCheck> fieldTable = {
    {"isFrontPopped", &PopCheck::isFrontPopped},
    {"FrontPop", &PopCheck::FrontPop},
    {"BackPop", &PopCheck::BackPop},
    {"FrontPopPressed", &PopCheck::FrontPopPressed},
    {"BackPopPressed", &PopCheck::BackPopPressed},
    {"all_pop", &PopCheck::all_pop},
};
}  // namespace

void PopCheck::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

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
  // Pressed in from the front, or pushed back out from behind.
  if (auto* sound = SoundHandler::Instance.get()) sound->PlayPopSound(widthOf(FrontPop), !val);
  if (auto* buzz = HapticHandler::Instance.get()) buzz->PopPulse();
}

}  // namespace game
