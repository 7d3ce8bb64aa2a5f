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

namespace app {

class LocalServices {
 public:
  LocalServices() = default;
  ~LocalServices() = default;  // stops the program
  LocalServices(const LocalServices&) = delete;
  LocalServices& operator=(const LocalServices&) = delete;

  // Whether any service address is left empty by the settings.
  static bool needed(const engine::Settings& settings);

  // Starts popit-services (found beside the running program) with its data
  // in `dataDir`, waits until it listens, and fills in every empty address
  // (and, for the leaderboard, its codes). When it cannot, the game goes on
  // with those services unreachable.
  engine::Result<void> start(engine::Settings& settings, const std::filesystem::path& dataDir);

  bool running() const { return process_.running(); }
  int pid() const { return process_.pid(); }
  const std::string& baseUrl() const { return baseUrl_; }

 private:
  backends::desktop::Process process_;
  std::string baseUrl_;
};

}  // namespace app
