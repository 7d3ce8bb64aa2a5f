#pragma once
// Brings the game up for the flags given and runs it to the end.
#include <iosfwd>

#include "app/Options.h"
#include "app/WindowBackEnd.h"

namespace app {

// Returns the process's exit code. `window` opens the window and the sound
// card when the options ask for a window.
int runGame(const Options& options, std::ostream& out, std::ostream& err, const WindowBackEnd& window);

}  // namespace app
