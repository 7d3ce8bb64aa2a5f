#include "app/Game.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <ostream>

#include "app/LocalServices.h"
#include "app/ScriptRunner.h"
#include "backends/desktop/DesktopServices.h"
#include "content/DemoScene.h"
#include "content/GameScene.h"
#include "engine/core/Engine.h"
#include "engine/core/FrameDriver.h"
#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/device/Services.h"
#include "engine/net/Web.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/Config.h"
#include "engine/store/Paths.h"
#include "engine/store/Prefs.h"
#include "game/shell/GameSettings.h"

namespace app {

namespace {
// With no sound card the game runs silent, on the recording back end.
void openSound(const WindowBackEnd& window, engine::Engine& engine, std::ostream& err) {
  if (auto audio = window.openAudio())
    engine.setAudio(std::move(*audio));
  else
    err << "popit: " << audio.error() << "\n";
}

// The game's and the country names' catalogues: beside the program in the
// build, in the data folder when installed (found from the program's place).
std::filesystem::path catalogueFolder() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "locale";
  std::filesystem::path beside = self.parent_path() / "locale";
#ifdef POPIT_LOCALE_DIR
  if (!std::filesystem::is_directory(beside, ec)) return self.parent_path() / POPIT_LOCALE_DIR;
#endif
  return beside;
}

// One run of the game: what compose() puts together, torn down last to first.
struct GameRun {
  // Outlives the engine, so the engine's connections to it are closed first
  // and it can stop at once.
  LocalServices localServices;
  // Outlives the engine too: the folder is let go only once its store is closed.
  engine::FolderHold hold;
  engine::Runtime engine;
  // Declared after the engine, so the window goes before the engine does.
  std::unique_ptr<engine::FrameDriver> driver;
  bool servicesAsked = false;
  bool soundPending = false;  // the sound card opens after the first frame
};

// The settings, the saved toys, the services, the scenes, the window and the
// first scene; 0 when the game can run, else the process's exit code.
int compose(GameRun& run, const Options& options, std::ostream& err, const WindowBackEnd& window) {
  auto& engine = run.engine;
  engine.log().setEcho(options.script.empty());
  // Debug lines are for developers' builds; a shipped (Release) build prints
  // what a player may need, and --quiet only warnings and errors.
#ifdef POPIT_DEBUG_LOG
  engine.log().setEchoFrom(engine::LogLevel::Debug);
#else
  engine.log().setEchoFrom(engine::LogLevel::Info);
#endif
  if (options.quiet) engine.log().setEchoFrom(engine::LogLevel::Warning);
  engine::setCatalogueFolder(catalogueFolder());
  engine.services().languageWishes = engine::systemLanguageWishes();

  // A named file must be there; the default one may be absent (defaults then).
  std::filesystem::path configFile =
      options.config.empty() ? engine::defaultConfigPath() : std::filesystem::path(options.config);
  auto config = !options.config.empty() && !std::filesystem::exists(configFile)
                    ? engine::fail("cannot read the configuration \"" + options.config + "\"")
                    : engine::loadSettings(configFile, game::settings(engine));
  if (!config) {
    err << "popit: " << config.error() << "\n";
    return 2;
  }

  // Saved toys live in the data folder. Without one the game still runs,
  // keeping this run's values in memory, and says so. A folder that cannot
  // be written is still read: the store shows what it holds and says why
  // nothing new is saved. One game at a time owns the folder; a second one
  // started on it only reads, and says so.
  std::filesystem::path dataDir = engine::dataDir(options.dataDir);
  auto folder = engine::ensureDir(dataDir);
  std::error_code ec;
  if (folder || std::filesystem::is_directory(dataDir, ec)) {
    run.hold = engine::FolderHold::take(dataDir);
    bool taken = run.hold.state() == engine::FolderHold::State::TakenElsewhere;
    if (taken) err << "popit: the game is already running with the data folder " << dataDir.string() << "\n";
    engine.setPrefs(engine::openSqlitePrefs(engine::prefsFile(dataDir), taken));
  } else {
    err << "popit: " << folder.error() << "; nothing will be saved this run\n";
  }

  // With no remote addresses configured, the services run on this machine.
  // They start beside the game's own start and are waited for only when
  // "Game" is built, the first scene that reads their addresses.
  if (auto services = run.localServices.launch(game::settings(engine), dataDir); !services)
    err << "popit: " << services.error() << "\n";
  engine.setWeb(engine::makeCurlWeb());

  content::registerDemoScene(engine);
  content::registerGameScenes(engine, [&run, &err] {
    auto services = run.localServices.ready(game::settings(run.engine));
    if (!services && !run.servicesAsked) err << "popit: " << services.error() << "\n";
    run.servicesAsked = true;
  });
  std::string first = options.scene.empty() ? content::kFirstScene : options.scene;

  if (options.headless) {
    run.driver = std::make_unique<engine::HeadlessDriver>();
  } else {
    backends::sdl::WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    wo.ignoreInput = !options.script.empty();
    auto opened = window.openWindow(engine, wo);
    if (!opened) {
      err << "popit: " << opened.error() << "\n";
      return 1;
    }
    run.driver = std::move(*opened);
    // A script hears from its first frame; a player's first frame is not held
    // up by the sound card (it opens during the first scene's wait).
    if (!options.script.empty())
      openSound(window, engine, err);
    else
      run.soundPending = true;
    // A person is playing: the file dialog, the browser, the clipboard.
    if (options.script.empty()) {
      backends::desktop::installDesktopServices(engine);
      // The clipboard, the browser and the vibration motor, through SDL.
      window.installServices(engine);
    }
  }
  try {
    engine.openScene(first);
  } catch (const std::exception& e) {
    err << "popit: " << e.what() << "\n";
    return 2;
  }
  return 0;
}

// Runs the script the options name (a file, or stdin answered command by
// command) to its end; returns the process's exit code.
int runScript(GameRun& run, const Options& options, std::ostream& out, std::ostream& err) {
  ScriptRunner runner(run.engine, *run.driver, out);
  std::ifstream file;
  std::istream* in = &std::cin;
  std::string name = "stdin";
  if (options.scriptFromStdin()) {
    // A driver decides each command from the answers before it.
    runner.endEachAnswer(true);
  } else {
    // Only a regular file: a folder reads as empty and /dev/zero never ends.
    std::error_code ec;
    bool regular = std::filesystem::is_regular_file(options.script, ec);
    if (regular) file.open(options.script);
    if (!regular && std::filesystem::exists(options.script, ec)) {
      err << "popit: the script \"" << options.script << "\" is not a regular file\n";
      return 2;
    }
    if (!regular || !file) {
      err << "popit: cannot read the script \"" << options.script << "\"\n";
      return 2;
    }
    in = &file;
    name = options.script;
  }
  if (!runner.run(*in, name)) {
    err << "popit: " << runner.error() << "\n";
    return runner.closed() ? 0 : 1;
  }
  return 0;
}

// The frame loop: a counted number of frames (then the screenshot asked
// for), or real time while a person plays; returns the process's exit code.
int runLoop(GameRun& run, const Options& options, std::ostream& out, std::ostream& err, const WindowBackEnd& window) {
  auto& engine = run.engine;
  auto& driver = *run.driver;
  auto afterFirstFrame = [&] {
    if (run.soundPending) openSound(window, engine, err);
    run.soundPending = false;
  };
  // --until-scene: the frame just drawn (in a window, swapped) is that scene's first.
  auto reached = [&] {
    if (options.untilScene.empty() || !engine.hasScene() || engine.scene().name() != options.untilScene) return false;
    out << "drawn " << options.untilScene << std::endl;
    return true;
  };
  if (options.frames >= 0) {
    for (int i = 0; i < options.frames; ++i) {
      if (!driver.step(engine, 1.0f / 60)) return 0;
      if (reached()) return 0;
      afterFirstFrame();
    }
    if (!options.screenshot.empty()) {
      if (auto shot = driver.screenshot(engine, options.screenshot); !shot) {
        err << "popit: " << shot.error() << "\n";
        return 1;
      }
    }
    return 0;
  }
  // Played by a person: real time.
  engine::runRealTime(engine, driver, [&] {
    if (reached()) return false;
    afterFirstFrame();
    return true;
  });
  return 0;
}

}  // namespace

int runGame(const Options& options, std::ostream& out, std::ostream& err, const WindowBackEnd& window) {
  GameRun run;
  if (int code = compose(run, options, err, window)) return code;
  if (!options.script.empty()) return runScript(run, options, out, err);
  return runLoop(run, options, out, err, window);
}

}  // namespace app
