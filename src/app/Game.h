#pragma once
// Brings the game up for the flags given and runs it to the end.
#include <iosfwd>

#include "app/Options.h"

namespace app {

// Returns the process's exit code.
int runGame(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace app
