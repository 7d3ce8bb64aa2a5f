#pragma once
// The `popit` program's flags.
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace app {

struct Options {
  bool headless = false;
  bool fullscreen = false;
  std::string script;      // --script FILE ("-" = standard input)
  std::string dataDir;     // --data-dir DIR ("" = the XDG data folder)
  std::string config;      // --config FILE ("" = the XDG config folder's file)
  std::string screenshot;  // --screenshot FILE
  int frames = -1;         // --frames N
  std::string scene;       // --scene NAME (the first scene)
  std::string untilScene;  // --until-scene NAME
  bool quiet = false;      // --quiet: warnings and errors only on stderr
  bool help = false;
  bool version = false;  // --version

  bool scriptFromStdin() const { return script == "-"; }
};

// Reads the flags; a bad one fails saying what is wrong.
engine::Result<Options> parseOptions(const std::vector<std::string>& args);
const char* usageText();
// "popit 0.1": the name and the version the build was made as.
const char* versionText();

}  // namespace app
