#pragma once
// The game's own copy of the outside web services: with no remote address
// configured, the game starts popit-services on a free loopback port and
// points the empty settings at it, so the leaderboard, the country and the
// flags work on a machine with no network.
#include <filesystem>
#include <string>

#include "backends/desktop/Process.h"
#include "engine/core/Result.h"
#include "engine/store/Config.h"
#include "game/shell/GameSettings.h"

namespace app {

class LocalServices {
 public:
  LocalServices() = default;
  ~LocalServices() = default;  // stops the program
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;

  // Whether any service address is left empty by the settings.
  static bool needed(const game::GameSettings& settings);

  // Starts popit-services (found beside the running program) with its data
  // in `dataDir`, waits until it listens, and fills in every empty address
  // (and, for the leaderboard, its codes). When it cannot, the game goes on
  // with those services unreachable.
  engine::Result<void> start(game::GameSettings& settings, const std::filesystem::path& dataDir);
  // The same in two halves, so that the program starts while the game does
  // other things: launch() starts it, ready() waits until it listens (a few
  // seconds at most) and fills in the settings. ready() after the first call
  // gives the first call's answer at once; with nothing launched (not needed,
  // or launch() failed and said so) it does nothing.
  engine::Result<void> launch(const game::GameSettings& settings, const std::filesystem::path& dataDir);
  engine::Result<void> ready(game::GameSettings& settings);

  bool running() const { return process_.running(); }
  int pid() const { return process_.pid(); }
  const std::string& baseUrl() const { return baseUrl_; }

 private:
  backends::desktop::Process process_;
  std::string baseUrl_;
  engine::ServicesSettings own_;  // the codes written for the services
  bool launched_ = false, answered_ = false;
  std::string failure_;  // why ready() failed, once it has
};

}  // namespace app
