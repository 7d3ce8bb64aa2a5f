#pragma once
// The window back end as a module: `popit` opens it only when it opens a
// window, so a headless run never loads SDL, its audio stack or the GL
// driver. The module's one C entry point gives its entry points.
#include "backends/sdl/Window.h"

namespace backends::sdl {

struct ModuleEntries {
  int version;  // kModuleVersion of the module's build
  Result<std::unique_ptr<FrameDriver>> (*openWindow)(Engine& engine, const WindowOptions& options);
  Result<std::unique_ptr<AudioBackend>> (*openAudio)();
  void (*installServices)(Engine& engine);
};

// Bumped whenever ModuleEntries or what it points at changes.
inline constexpr int kModuleVersion = 2;

// The services the window brings: SDL's clipboard and address opener, and
// the first haptic device or game controller that can rumble.
void installWindowServices(Engine& engine);

inline constexpr const char* kModuleFile = "libpopit_window.so";
inline constexpr const char* kModuleEntry = "popit_window_entries";

}  // namespace backends::sdl

extern "C" const backends::sdl::ModuleEntries* popit_window_entries();
