#include "app/Options.h"

#include <charconv>

namespace app {

const char* usageText() {
  return "usage: popit [--fullscreen] [--headless] [--script FILE] [--screenshot FILE --frames N]\n"
         "             [--data-dir DIR] [--config FILE] [--scene NAME]\n"
         "  (no flags)          open the game window\n"
         "  --headless          run without a window (with --script or --frames)\n"
         "  --script FILE       run a script of commands, one a line\n"
         "  --screenshot FILE   save a PNG of the window after --frames N frames, then quit\n"
         "  --data-dir DIR      keep saved toys and settings in DIR\n"
         "  --config FILE       read settings from FILE\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--headless") o.headless = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--script") { if (!value(o.script)) return std::nullopt; }
    else if (a == "--data-dir") { if (!value(o.dataDir)) return std::nullopt; }
    else if (a == "--config") { if (!value(o.config)) return std::nullopt; }
    else if (a == "--screenshot") { if (!value(o.screenshot)) return std::nullopt; }
    else if (a == "--scene") { if (!value(o.scene)) return std::nullopt; }
    else if (a == "--frames") {
      std::string v;
      if (!value(v)) return std::nullopt;
      auto r = std::from_chars(v.data(), v.data() + v.size(), o.frames);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.frames < 0) {
        error = "--frames needs a whole number, not \"" + v + "\"";
        return std::nullopt;
      }
    } else {
      error = "unknown flag \"" + a + "\"";
      return std::nullopt;
    }
  }
  if (!o.screenshot.empty() && o.frames < 0) {
    error = "--screenshot needs --frames N";
    return std::nullopt;
  }
  if (o.headless && o.script.empty() && o.frames < 0) {
    error = "--headless needs --script FILE or --frames N";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
