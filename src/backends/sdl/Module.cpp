#include "backends/sdl/Module.h"

extern "C" const backends::sdl::ModuleEntries* popit_window_entries() {
  static const backends::sdl::ModuleEntries entries{backends::sdl::kModuleVersion, &backends::sdl::openWindow,
                                                    &backends::sdl::openAudio};
  return &entries;
}
