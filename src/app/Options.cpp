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

engine::Result<Options> parseOptions(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    std::string error;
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
    else if (a == "--script") { if (!value(o.script)) return engine::fail(error); }
    else if (a == "--data-dir") { if (!value(o.dataDir)) return engine::fail(error); }
    else if (a == "--config") { if (!value(o.config)) return engine::fail(error); }
    else if (a == "--screenshot") { if (!value(o.screenshot)) return engine::fail(error); }
    else if (a == "--scene") { if (!value(o.scene)) return engine::fail(error); }
    else if (a == "--frames") {
      std::string v;
      if (!value(v)) return engine::fail(error);
      auto r = std::from_chars(v.data(), v.data() + v.size(), o.frames);
      if (r.ec != std::errc() || r.ptr != v.data() + v.size() || o.frames < 0) {
        return engine::fail("--frames needs a whole number, not \"" + v + "\"");
      }
    } else {
      return engine::fail("unknown flag \"" + a + "\"");
    }
  }
  if (!o.screenshot.empty() && o.frames < 0) {
    return engine::fail("--screenshot needs --frames N");
  }
  if (o.headless && o.script.empty() && o.frames < 0) {
    return engine::fail("--headless needs --script FILE or --frames N");
  }
  return o;
}

}  // namespace app
