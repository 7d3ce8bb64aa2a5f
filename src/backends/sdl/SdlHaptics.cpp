/*
 * Finds a rumble device lazily and sends pulses to it. Both public calls search first, so at most
 * one of the two handles is held, a haptic device being preferred, and a detached controller is
 * dropped before the next pulse.
 */
#include "backends/sdl/SdlHaptics.h"

#include <SDL.h>

#include <algorithm>

#include "backends/sdl/Window.h"

namespace backends::sdl {

namespace {
constexpr uint32_t kRescanMs = 2000;
}

SdlHaptics::SdlHaptics() { ok_ = SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) == 0; }

SdlHaptics::~SdlHaptics() {
  close();
  if (ok_) SDL_QuitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER);
}

void SdlHaptics::close() {
  if (haptic_) SDL_HapticClose(haptic_);
  if (controller_) SDL_GameControllerClose(controller_);
  haptic_ = nullptr;
  controller_ = nullptr;
}

void SdlHaptics::find() {
  if (!ok_) return;
  // A controller pulled out is let go, and looked for again.
  if (controller_ && !SDL_GameControllerGetAttached(controller_)) close();
  if (haptic_ || controller_) return;
  uint32_t now = SDL_GetTicks();
  // Opening devices is slow work to repeat per pulse, so failed searches are spaced out. The
  // unsigned difference stays right when the tick counter wraps, and scanned_ lets the first
  // search through.
  if (scanned_ && now - lastScan_ < kRescanMs) return;
  scanned_ = true;
  lastScan_ = now;
  for (int i = 0; i < SDL_NumHaptics() && !haptic_; ++i) {
    SDL_Haptic* h = SDL_HapticOpen(i);
    if (h && SDL_HapticRumbleSupported(h) == SDL_TRUE && SDL_HapticRumbleInit(h) == 0)
      haptic_ = h;
    else if (h)
      SDL_HapticClose(h);
  }
  for (int i = 0; i < SDL_NumJoysticks() && !haptic_ && !controller_; ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (c && SDL_GameControllerHasRumble(c))
      controller_ = c;
    else if (c)
      SDL_GameControllerClose(c);
  }
}

bool SdlHaptics::available() {
  find();
  return haptic_ || controller_;
}

void SdlHaptics::pulse(float strength, float seconds) {
  find();
  strength = std::clamp(strength, 0.0f, 1.0f);
  // Very short pulses still last 1 ms.
  auto ms = Uint32(std::max(1.0f, seconds * 1000.0f));
  if (haptic_) {
    SDL_HapticRumblePlay(haptic_, strength, ms);
  } else if (controller_) {
    // Both motors get the same level; strength 0.5 becomes 32767.
    auto level = Uint16(strength * 0xFFFF);
    SDL_GameControllerRumble(controller_, level, level, ms);
  }
}

std::unique_ptr<engine::Haptics> openHaptics() { return std::make_unique<SdlHaptics>(); }

}  // namespace backends::sdl
