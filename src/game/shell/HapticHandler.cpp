/*
 * Plays the pop's vibration and runs its on/off switch. The store holds the lasting value and on_
 * the working copy that PopPulse checks. A press flips on_, saves the result and hands it to the
 * component in Instance, whose showSwitch sets both the copy and the icon, so the two change
 * together.
 */
#include "game/shell/HapticHandler.h"

#include "engine/core/Engine.h"
#include "engine/core/Fields.h"
#include "engine/core/Operations.h"
#include "engine/device/Services.h"
#include "game/creation/DataBase.h"

namespace game {

// What the scene's buttons are bound to.
POPIT_OPERATION(HapticHandler, HapticOnOff);

engine::Ref<HapticHandler> HapticHandler::Instance;

namespace {
const engine::FieldTable<HapticHandler> fieldTable(
    {
        {"isHapticOn", [](const HapticHandler& c) { return engine::Inspector::toJson(c.switchedOn()); }},
        {"pulseStrength", &HapticHandler::pulseStrength},
        {"pulseSeconds", &HapticHandler::pulseSeconds},
        {"HapticBtnIcon", &HapticHandler::HapticBtnIcon},
    },
    {"Instance", &HapticHandler::Instance});
}  // namespace

void HapticHandler::inspect(engine::Inspector& out) const { fieldTable.inspect(*this, out); }

void HapticHandler::awake() {
  claimSingleton(Instance);
  showSwitch(isHapticOn());
}

void HapticHandler::PopPulse() {
  if (on_) engine().services().haptics().pulse(pulseStrength, pulseSeconds);
}

void HapticHandler::HapticOnOff() { isHapticOn(!on_); }

bool HapticHandler::isHapticOn() { return DataBase::IsVibrationOn(); }

// Saving does not depend on a component: without one only the store changes, and the next awake()
// reads the value from there.
void HapticHandler::isHapticOn(bool value) {
  DataBase::SaveVibrationStatus(value);
  if (auto* h = Instance.get()) h->showSwitch(value);
}

void HapticHandler::showSwitch(bool on) {
  on_ = on;
  if (auto* icon = HapticBtnIcon.get()) icon->sprite = on ? HapticOn : HapticOff;
}

}  // namespace game
