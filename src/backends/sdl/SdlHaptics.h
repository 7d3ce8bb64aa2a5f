#pragma once
// The desktop's (and a phone's) vibration motor through SDL: the first
// haptic device that can rumble (a phone's vibrator, a joystick's motor),
// else the first game controller with rumble. With neither, pulses go
// nowhere; a controller plugged in later is found within two seconds.
#include <cstdint>

#include "engine/device/Services.h"

struct _SDL_Haptic;
struct _SDL_GameController;

namespace backends::sdl {

class SdlHaptics : public engine::Haptics {
 public:
  SdlHaptics();
  ~SdlHaptics() override;
  SdlHaptics(const SdlHaptics&) = delete;
  SdlHaptics& operator=(const SdlHaptics&) = delete;

  bool available() override;
  void pulse(float strength, float seconds) override;

 private:
  void find();
  void close();

  bool ok_ = false;
  _SDL_Haptic* haptic_ = nullptr;
  _SDL_GameController* controller_ = nullptr;
  uint32_t lastScan_ = 0;
  bool scanned_ = false;
};

}  // namespace backends::sdl
