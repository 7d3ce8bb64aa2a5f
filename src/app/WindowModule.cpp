/*
 * Opens the window back end as a shared library at run time and wraps its table of functions in
 * the callbacks of a WindowBackEnd. The first callback that runs triggers the load, and later ones
 * reuse its outcome, good or bad. When the load failed, openWindow and openAudio answer with the
 * stored error text, while installServices leaves the engine as it is.
 */
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "app/WindowBackEnd.h"
#include "backends/sdl/Module.h"

namespace app {

namespace {

using backends::sdl::ModuleEntries;

struct Loaded {
  const ModuleEntries* entries = nullptr;
  std::string error;
};

// Opened once and kept until the program ends: the window, the sound card
// and their threads live in it.
const Loaded& loaded() {
  static const Loaded once = [] {
    Loaded l;
    std::error_code ec;
    // Looking beside the running program makes the result independent of the working directory. If
    // the link cannot be read, the module's plain name goes to dlopen.
    auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path file =
        ec ? std::filesystem::path(backends::sdl::kModuleFile) : self.parent_path() / backends::sdl::kModuleFile;
    void* lib = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!lib) {
      const char* why = dlerror();
      l.error = "cannot load the window back end " + file.string() + " (" + (why ? why : "unknown error") + ")";
      return l;
    }
    auto entry = reinterpret_cast<const ModuleEntries* (*)()>(dlsym(lib, backends::sdl::kModuleEntry));
    const ModuleEntries* e = entry ? entry() : nullptr;
    // The version is compared before a function of the table is used, since another version's
    // table may be laid out differently.
    if (!e || e->version != backends::sdl::kModuleVersion) {
      l.error = file.string() + " is not this build's window back end";
      return l;
    }
    l.entries = e;
    return l;
  }();
  return once;
}

}  // namespace

WindowBackEnd moduleWindowBackEnd() {
  WindowBackEnd b;
  b.openWindow =
      [](engine::Engine& engine,
         const backends::sdl::WindowOptions& options) -> engine::Result<std::unique_ptr<engine::FrameDriver>> {
    const Loaded& l = loaded();
    if (!l.entries) return engine::fail(l.error);
    return l.entries->openWindow(engine, options);
  };
  b.openAudio = []() -> engine::Result<std::unique_ptr<engine::AudioBackend>> {
    const Loaded& l = loaded();
    if (!l.entries) return engine::fail(l.error);
    return l.entries->openAudio();
  };
  b.installServices = [](engine::Engine& engine) {
    if (const Loaded& l = loaded(); l.entries) l.entries->installServices(engine);
  };
  return b;
}

}  // namespace app
