/*
 * Runs popit-services as a child process and points the empty service addresses in the settings at
 * it. launch() writes the codes file and starts the program without waiting; ready() later reads
 * the line that tells its URL and fills in the settings, so launch() has to come first. The two
 * share own_, which carries the codes across, and failure_, which holds an error from just before
 * the start until the URL is known.
 */
#include "app/LocalServices.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "engine/store/ServicesConfig.h"

namespace app {

namespace {

// Looks beside the running program: /opt/popit/popit gives /opt/popit/popit-services. When the
// link cannot be read, the bare name is used.
std::filesystem::path servicesProgram() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "popit-services";
  return self.parent_path() / "popit-services";
}

}  // namespace

bool LocalServices::needed(const game::GameSettings& s) {
  return s.leaderboard.web_url.empty() || s.country.ip_echo_url.empty() || s.country.geo_lookup_url.empty() ||
         s.country.flag_base_url.empty();
}

engine::Result<void> LocalServices::start(game::GameSettings& settings, const std::filesystem::path& dataDir) {
  if (auto launched = launch(settings, dataDir); !launched) return launched;
  return ready(settings);
}

engine::Result<void> LocalServices::launch(const game::GameSettings& settings, const std::filesystem::path& dataDir) {
  // Nothing to start counts as success; launched_ stays false, so ready() leaves the settings
  // alone.
  if (!needed(settings)) return {};
  std::filesystem::path folder = dataDir / "services";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return engine::fail("cannot make the local services folder " + folder.string() + ": " + ec.message());
  std::filesystem::path config = folder / "services.toml";
  // This has to come before the start: the program reads its codes from this file, and own_ keeps
  // the same ones for ready().
  if (auto written = engine::keepServicesConfig(config, settings.local.country, own_); !written) return written;

  std::filesystem::path program = servicesProgram();
  // `--parent`: the services end with the game, even after a crash.
  std::vector<std::string> args = {program.string(), "--listen",      "127.0.0.1:0",
                                   "--data-dir",     folder.string(), "--config",
                                   config.string(),  "--parent",      std::to_string(getpid())};
  failure_ = "the local services (" + program.string() + ") did not start";
  if (!process_.start(args, {.captureOutput = true})) return engine::fail(failure_);
  launched_ = true;
  return {};
}

engine::Result<void> LocalServices::ready(game::GameSettings& settings) {
  if (!launched_) return {};
  if (!answered_) {
    // Set before the wait, so that a failed start is remembered too and a later call does not wait
    // another five seconds.
    answered_ = true;
    // Wait for "popit-services listening on URL", a few seconds at most.
    std::optional<std::string> line = process_.readLine(std::chrono::seconds(5));
    // Nothing else it prints is read.
    process_.closeOutput();
    const std::string marker = "listening on ";
    size_t at = line ? line->find(marker) : std::string::npos;
    if (at == std::string::npos) {
      process_.stop();
    } else {
      baseUrl_ = line->substr(at + marker.size());  // ends in "/"
      failure_.clear();
    }
  }
  if (!failure_.empty()) return engine::fail(failure_);

  // The codes change only together with the address: a leaderboard address set in the
  // configuration keeps the codes set with it.
  if (settings.leaderboard.web_url.empty()) {
    settings.leaderboard.web_url = baseUrl_ + "lb/";
    settings.leaderboard.public_code = own_.leaderboard.public_code;
    settings.leaderboard.private_code = own_.leaderboard.private_code;
  }
  if (settings.country.ip_echo_url.empty()) settings.country.ip_echo_url = baseUrl_ + "ip";
  if (settings.country.geo_lookup_url.empty()) settings.country.geo_lookup_url = baseUrl_ + "geo/";
  if (settings.country.flag_base_url.empty()) settings.country.flag_base_url = baseUrl_ + "flags/png/";
  return {};
}

}  // namespace app
