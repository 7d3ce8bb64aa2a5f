#pragma once
// The `popit` program's flags.
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool headless = false;
  bool fullscreen = false;
  std::string script;      // --script FILE
  std::string dataDir;     // --data-dir DIR ("" = the XDG data folder)
  std::string config;      // --config FILE ("" = the XDG config folder's file)
  std::string screenshot;  // --screenshot FILE
  int frames = -1;         // --frames N
  std::string scene;       // --scene NAME (the first scene)
  bool help = false;
};

// Reads the flags; on a bad one returns nothing and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);
const char* usageText();

}  // namespace app
