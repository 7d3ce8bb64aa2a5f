#pragma once
// How the game opens its window and the sound card: through the SDL back
// end linked into the program (tests and benchmarks, LinkedWindow.cpp), or
// through the window module that `popit` opens the first time it needs a
// window (WindowModule.cpp), so that a headless run loads no SDL at all.
#include <functional>
#include <memory>

#include "backends/sdl/Window.h"

namespace app {

struct WindowBackEnd {
  std::function<engine::Result<std::unique_ptr<engine::FrameDriver>>(engine::Engine&,
                                                                     const backends::sdl::WindowOptions&)>
      openWindow;
  std::function<engine::Result<std::unique_ptr<engine::AudioBackend>>()> openAudio;
  // Once the window is open: the clipboard, the address opener and the haptics.
  std::function<void(engine::Engine&)> installServices;
};

// The back end linked in (the popit_linked_window library).
WindowBackEnd linkedWindowBackEnd();
// The module beside the running program, opened at the first call of either
// entry (only in `popit` itself). A missing or mismatched module fails that
// call with one line naming the file.
WindowBackEnd moduleWindowBackEnd();

}  // namespace app
