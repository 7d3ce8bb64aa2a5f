#pragma once
// One pick through the desktop's file picker, polled the way the game's
// frames poll it, until its answer comes or a few seconds of real time pass.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "backends/desktop/DesktopServices.h"

namespace testing_support {

// Empty when no answer came; an empty answer when the player cancelled.
inline std::optional<std::optional<std::string>> pickAndWait(backends::desktop::DialogPicker& picker, bool audio) {
  std::optional<std::optional<std::string>> got;
  auto cb = [&](std::optional<std::string> p) { got = p; };
  if (audio)
    picker.pickAudio(cb, "Select Sound", "sound/*");
  else
    picker.pickImage(cb, "Select Image", "image/*");
  for (int i = 0; i < 1000 && !got; ++i) {
    picker.poll();
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return got;
}

}  // namespace testing_support
