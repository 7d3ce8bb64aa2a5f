// The `popit` program: reads the flags, opens the store, builds the engine
// with the chosen back end, and runs the game or a script. The window back
// end is the module beside the program, opened only for a window.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/Game.h"
#include "app/Options.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto options = app::parseOptions(args);
  if (!options) {
    std::fprintf(stderr, "popit: error: %s (popit --help lists the flags)\n", options.error().c_str());
    return 2;
  }
  if (options->version) {
    std::fputs(app::versionText(), stdout);
    return 0;
  }
  if (options->help) {
    std::fputs(app::usageText(), stdout);
    return 0;
  }
  return app::runGame(*options, std::cout, std::cerr, app::moduleWindowBackEnd());
}
