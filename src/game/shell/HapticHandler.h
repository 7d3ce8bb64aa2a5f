#pragma once
// The buzz on each pop: a short pulse of the device's vibration motor, and
// the player's switch for it, kept in the preference store ("VIBRATION_")
// like the sound switch. The switch's value is read once at wake and kept,
// so a pop costs no store read.
#include <memory>

#include "engine/core/Component.h"
#include "engine/scene/UI.h"

namespace game {

class HapticHandler : public engine::Component {
 public:
  POPIT_COMPONENT(HapticHandler)
  void inspect(engine::Inspector& out) const override;
  void awake() override;

  static engine::Ref<HapticHandler> Instance;

  // One pulse, unless the player switched it off.
  void PopPulse();
  // The switch's button.
  void HapticOnOff();

  static bool isHapticOn();
  // Stores the switch and updates the button's picture.
  static void isHapticOn(bool value);
  // What this handler's switch shows.
  bool switchedOn() const { return on_; }

  float pulseStrength = 0.5f;
  float pulseSeconds = 0.03f;
  engine::Ref<engine::Image> HapticBtnIcon;
  std::shared_ptr<engine::Sprite> HapticOn;
  std::shared_ptr<engine::Sprite> HapticOff;

 private:
  void showSwitch(bool on);
  bool on_ = true;
};

}  // namespace game
