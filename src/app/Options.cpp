/*
 * Turns the command line into an Options value. parseOptions() ties each flag to a field, lets the
 * parser fill them in, and then refuses combinations that lack something they need; the usage and
 * version texts are fixed strings.
 */
#include "app/Options.h"

#include "engine/core/CommandLine.h"

namespace app {

// Nothing ties this text to the flags registered in parseOptions(), so a flag added or renamed
// there has to be changed here by hand.
const char* usageText() {
  return "usage: popit [--fullscreen] [--headless] [--script FILE] [--screenshot FILE --frames N]\n"
         "             [--data-dir DIR] [--config FILE] [--scene NAME] [--until-scene NAME] [--quiet]\n"
         "  (no flags)          open the game window\n"
         "  --fullscreen        open the window over the whole screen\n"
         "  --headless          run without a window (with --script or --frames)\n"
         "  --script FILE       run a script of commands, one a line\n"
         "  --script -          read the commands from standard input, answering each\n"
         "                      (ended by an empty line) before reading the next\n"
         "  --screenshot FILE   save a PNG of the window after --frames N frames, then quit\n"
         "  --frames N          draw N frames (of 1/60 s), then quit\n"
         "  --data-dir DIR      keep saved toys and settings in DIR\n"
         "  --config FILE       read settings from FILE (default $XDG_CONFIG_HOME/popit/popit.toml)\n"
         "  --scene NAME        start in scene NAME (\"Demo\" is the engine demo)\n"
         "  --quiet             print only warnings and errors on standard error\n"
         "  --help, -h          print this help and quit\n"
         "  --version           print the version and quit\n"
         "  --until-scene NAME  quit once the first frame of scene NAME is drawn, saying\n"
         "                      \"drawn NAME\" (to time the start: with --frames N, frames\n"
         "                      of 1/60 s without waiting; without, the real clock)\n"
         "Every flag's value may also follow an equals sign (--frames=5); -- ends the flags.\n";
}

// The literals are joined at compile time, so POPIT_VERSION has to be a string literal, quotes
// included.
const char* versionText() { return "popit " POPIT_VERSION "\n"; }

engine::Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  engine::CommandLine flags;
  flags.flag({"--headless"}, o.headless);
  flags.flag({"--fullscreen"}, o.fullscreen);
  flags.flag({"--quiet", "-q"}, o.quiet);
  flags.flag({"--help", "-h"}, o.help);
  flags.flag({"--version"}, o.version, true);
  flags.text({"--script"}, o.script);
  flags.text({"--data-dir"}, o.dataDir);
  flags.text({"--config"}, o.config);
  flags.text({"--screenshot"}, o.screenshot);
  flags.text({"--scene"}, o.scene);
  flags.text({"--until-scene"}, o.untilScene);
  flags.number({"--frames"}, o.frames);
  if (auto read = flags.parse(args); !read) return engine::fail(read.error());
  // Returning here skips the checks below, so "--version --headless" is accepted.
  if (o.version) return o;
  // Below 0 means no frame count was given. "--frames 0" passes: runLoop() then draws no counted
  // frame and goes straight to the screenshot.
  if (!o.screenshot.empty() && o.frames < 0) return engine::fail("--screenshot needs --frames N");
  // With no window for a player to close, something else has to end the run: the script's end, the
  // frame count or the awaited scene.
  if (o.headless && o.script.empty() && o.frames < 0 && o.untilScene.empty())
    return engine::fail("--headless needs --script FILE, --frames N or --until-scene NAME");
  return o;
}

}  // namespace app
