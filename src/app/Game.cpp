#include "app/Game.h"

#include <filesystem>
#include <fstream>
#include <ostream>

#include "app/LocalServices.h"
#include "app/ScriptRunner.h"
#include "content/DemoScene.h"
#include "platform/Config.h"
#include "platform/Engine.h"
#include "platform/FrameDriver.h"
#include "platform/Log.h"
#include "platform/Web.h"

namespace app {

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
  engine::Engine engine;
  engine.log().setEcho(options.script.empty());

  // A named file must be there; the default one may be absent (defaults then).
  std::filesystem::path configFile =
      options.config.empty() ? engine::defaultConfigPath() : std::filesystem::path(options.config);
  std::string configError;
  if (!options.config.empty() && !std::filesystem::exists(configFile))
    configError = "cannot read the configuration \"" + options.config + "\"";
  else
    engine::loadSettings(configFile, engine.settings(), configError);
  if (!configError.empty()) {
    err << "popit: " << configError << "\n";
    return 2;
  }

  // With no remote addresses configured, the services run on this machine.
  engine.setWeb(engine::makeCurlWeb());
  LocalServices localServices;
  std::string servicesError;
  std::filesystem::path dataDir = options.dataDir.empty() ? defaultDataDir() : std::filesystem::path(options.dataDir);
  if (!localServices.start(engine.settings(), dataDir, servicesError)) err << "popit: " << servicesError << "\n";

  content::registerDemoScene(engine);
  std::string first = options.scene.empty() ? content::kDemoScene : options.scene;

  std::unique_ptr<engine::FrameDriver> driver = std::make_unique<engine::HeadlessDriver>();
  try {
    engine.openScene(first);
  } catch (const std::exception& e) {
    err << "popit: " << e.what() << "\n";
    return 2;
  }

  if (!options.script.empty()) {
    std::ifstream in(options.script);
    if (!in) {
      err << "popit: cannot read the script \"" << options.script << "\"\n";
      return 2;
    }
    ScriptRunner runner(engine, *driver, out);
    if (!runner.run(in, options.script)) {
      err << "popit: " << runner.error() << "\n";
      return runner.closed() ? 0 : 1;
    }
    return 0;
  }
  for (int i = 0; i < options.frames; ++i)
    if (!driver->step(engine, 1.0f / 60)) break;
  return 0;
}

}  // namespace app
