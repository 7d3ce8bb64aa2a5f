/*
 * Keeps the vibration switch in step in three places: the stored value, the cached on_ and the
 * button's picture. Changes go through the static setter, which stores first and then updates
 * Instance by showSwitch; PopPulse reads only the cache.
 */
#include "game/shell/HapticHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Inspect.h"
#include "engine/core/Operations.h"
#include "engine/core/Statics.h"
#include "engine/device/Services.h"
#include "game/creation/DataBase.h"

namespace game {

// What the scene's buttons are bound to.
POPIT_OPERATION(HapticHandler, HapticOnOff);

engine::Ref<HapticHandler> HapticHandler::Instance;

namespace {
engine::RegisterStatic instanceField(
    "HapticHandler.Instance", [] { return engine::Inspector::toJson(HapticHandler::Instance); },
    [] { HapticHandler::Instance.reset(); });
}  // namespace

void HapticHandler::inspect(engine::Inspector& out) const {
  out.field("isHapticOn", on_);
  out.field("pulseStrength", pulseStrength);
  out.field("pulseSeconds", pulseSeconds);
  out.field("HapticBtnIcon", HapticBtnIcon);
}

void HapticHandler::awake() {
  if (!Instance) Instance = refAs<HapticHandler>();
  // Done even by a component that did not become Instance, so its own cache and picture match the
  // store too.
  showSwitch(isHapticOn());
}

void HapticHandler::PopPulse() {
  if (on_) engine().services().haptics().pulse(pulseStrength, pulseSeconds);
}

void HapticHandler::HapticOnOff() { isHapticOn(!on_); }

bool HapticHandler::isHapticOn() { return DataBase::IsVibrationOn(); }

void HapticHandler::isHapticOn(bool value) {
  DataBase::SaveVibrationStatus(value);
  // With no live component the value is only stored, and the next awake picks it up.
  if (auto* h = Instance.get()) h->showSwitch(value);
}

void HapticHandler::showSwitch(bool on) {
  on_ = on;
  if (auto* icon = HapticBtnIcon.get()) icon->sprite = on ? HapticOn : HapticOff;
}

}  // namespace game
