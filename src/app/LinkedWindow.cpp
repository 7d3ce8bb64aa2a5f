/*
 * Fills the app's window interface with the SDL back end's functions.
 */
#include "app/WindowBackEnd.h"
#include "backends/sdl/Module.h"

namespace app {

WindowBackEnd linkedWindowBackEnd() {
  return {&backends::sdl::openWindow, &backends::sdl::openAudio, &backends::sdl::installWindowServices};
}

}  // namespace app
