#include "app/WindowBackEnd.h"

namespace app {

WindowBackEnd linkedWindowBackEnd() { return {&backends::sdl::openWindow, &backends::sdl::openAudio}; }

}  // namespace app
