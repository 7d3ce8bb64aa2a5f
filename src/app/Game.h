#pragma once
// Brings the game up for the flags given and runs it to the end.
#include <functional>
#include <iosfwd>

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace app {

// What a caller other than main() may watch (a benchmark of the start):
// `afterFrame` runs after each frame has been drawn (and, in a window,
// swapped to the screen), and ends the run when it answers false.
struct RunHooks {
  std::function<bool(engine::Engine&)> afterFrame;
};

// Returns the process's exit code.
int runGame(const Options& options, std::ostream& out, std::ostream& err, const RunHooks& hooks = {});

}  // namespace app
