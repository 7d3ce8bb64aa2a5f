/*
 * Hands the window back end's functions to the program through one C-linkage function returning a
 * table.
 */
#include "backends/sdl/Module.h"

#include "backends/sdl/SdlServices.h"
#include "engine/core/Engine.h"
#include "engine/device/Services.h"

namespace backends::sdl {

void installWindowServices(Engine& engine) {
  installSdlServices(engine);
  engine.services().setHaptics(openHaptics());
}

}  // namespace backends::sdl

extern "C" const backends::sdl::ModuleEntries* popit_window_entries() {
  // The table is static, so the returned pointer stays valid while the module is loaded.
  static const backends::sdl::ModuleEntries entries{backends::sdl::kModuleVersion, &backends::sdl::openWindow,
                                                    &backends::sdl::openAudio, &backends::sdl::installWindowServices};
  return &entries;
}
