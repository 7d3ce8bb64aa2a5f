// popit-services: the leaderboard, IP echo, geolocation and flag services
// on this machine, so that the game's leaderboard works with no network;
// with --web, also the web game's files, so a phone on the same network
// plays from this one address.
//
//   popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID] [--web DIR] [--quiet]
//
// Listens on 127.0.0.1 unless told otherwise; port 0 takes a free one. The
// first line on standard output is "popit-services listening on URL". With
// no leaderboard codes set it makes its own and keeps them in
// DIR/services.toml, as the game does for the services it starts.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HttpServer.h"
#include "LeaderboardStore.h"
#include "ServiceRoutes.h"
#include "WebFiles.h"
#include "engine/core/CommandLine.h"
#include "engine/core/Log.h"
#include "engine/store/Config.h"
#include "engine/store/ServicesConfig.h"

namespace {

const char* kUsage =
    "usage: popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID] [--web DIR]\n"
    "  --listen HOST:PORT        address to serve on (default 127.0.0.1:0, a free port)\n"
    "  --data-dir DIR            folder of the leaderboard's SQLite file (made if missing)\n"
    "  --config FILE             settings: [leaderboard] public_code, private_code, database; [local] country\n"
    "                            (default $XDG_CONFIG_HOME/popit/popit.toml; with no codes set\n"
    "                            there, codes are made once and kept in DIR/services.toml)\n"
    "  --parent PID              end when process PID (the game that started it) ends\n"
    "  --web DIR                 also serve the files of DIR (the built web game) at /, and\n"
    "                            the page's settings at /popit.toml when DIR has none\n"
    "  --quiet, -q               print only errors on standard error\n"
    "  --help, -h                print this help and quit\n"
    "  --version                 print the version and quit\n"
    "limits (defaults in brackets):\n"
    "  --request-timeout MS      a request's line, headers and body [10000]\n"
    "  --idle-timeout MS         a kept-alive connection between requests [5000]\n"
    "  --max-connections N       open connections, more get 503 [4000]\n"
    "  --max-per-address N       connections of one client address, more get 429 [64]\n"
    "  --max-requests N          requests on one connection before it is closed [1000]\n"
    "Every flag's value may also follow an equals sign (--listen=0.0.0.0:8080); -- ends the flags.\n";

int fail(const std::string& message) {
  engine::writeLog(engine::LogLevel::Error, message);
  return 2;
}

// Splits at the last colon, so "[::1]:8080" gives host "::1" and port 8080, while ":8080" is
// refused for its empty host. The outputs may already be changed when it returns false.
bool splitHostPort(const std::string& s, std::string& host, int& port) {
  size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = s.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string p = s.substr(colon + 1);
  // At most five digits reach stoi, so it cannot overflow; "99999" gets through here and fails the
  // range check below.
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(p);
  return port <= 65535;
}

}  // namespace

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:0", dataDir, config, web;
  int parent = -1;
  bool help = false, version = false, quiet = false;
  services::HttpLimits limits;
  engine::CommandLine flags;
  flags.flag({"--help", "-h"}, help, true);
  flags.flag({"--version"}, version, true);
  flags.flag({"--quiet", "-q"}, quiet);
  flags.text({"--listen"}, listen);
  flags.text({"--data-dir"}, dataDir);
  flags.text({"--config"}, config);
  flags.number({"--parent"}, parent);
  flags.text({"--web"}, web);
  flags.number({"--request-timeout"}, limits.requestTimeoutMs);
  flags.number({"--idle-timeout"}, limits.idleTimeoutMs);
  flags.number({"--max-connections"}, limits.maxConnections);
  flags.number({"--max-per-address"}, limits.maxPerAddress);
  flags.number({"--max-requests"}, limits.maxRequestsPerConnection);
  engine::setStderrLog("popit-services", engine::LogLevel::Info);
  if (auto read = flags.parse(std::vector<std::string>(argv + 1, argv + argc)); !read) {
    return fail(read.error() + " (popit-services --help lists the flags)");
  }
  if (quiet) engine::setStderrLog("popit-services", engine::LogLevel::Error);
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    std::puts("popit-services " POPIT_VERSION);
    return 0;
  }
  if (dataDir.empty()) return fail("--data-dir is needed (popit-services --help lists the flags)");
  std::string host;
  int port = 0;
  if (!splitHostPort(listen, host, port)) return fail("--listen wants HOST:PORT, not \"" + listen + "\"");
  if (limits.requestTimeoutMs < 1 || limits.idleTimeoutMs < 1 || limits.maxConnections < 1 ||
      limits.maxPerAddress < 1 || limits.maxRequestsPerConnection < 1)
    return fail("the limits must be 1 or more");
  if (parent >= 0) {
    // The game's end sends SIGTERM, which stops the server as any stop does;
    // a game that ended before this was set can no longer send it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 1;
  }

  engine::ServicesSettings settings;
  std::filesystem::path configFile = config.empty() ? engine::defaultConfigPath() : std::filesystem::path(config);
  if (!config.empty() && !std::filesystem::exists(configFile))
    return fail("cannot read the configuration \"" + config + "\"");
  if (auto loaded = engine::loadSettings(configFile, settings); !loaded) return fail(loaded.error());
  const bool noCodes = settings.leaderboard.public_code.empty() && settings.leaderboard.private_code.empty();
  std::string keptCodes;
  if (!noCodes && (settings.leaderboard.public_code.empty() || settings.leaderboard.private_code.empty()))
    return fail(configFile.string() + ": [leaderboard] public_code and private_code must both be set");

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return fail("cannot make the data folder \"" + dataDir + "\": " + ec.message());
  if (noCodes) {
    // Codes of its own, made once and kept beside the leaderboard.
    auto kept = std::filesystem::path(dataDir) / "services.toml";
    engine::ServicesSettings own;
    if (auto made = engine::keepServicesConfig(kept, settings.local.country, own); !made) return fail(made.error());
    settings.leaderboard.public_code = own.leaderboard.public_code;
    settings.leaderboard.private_code = own.leaderboard.private_code;
    keptCodes = kept.string();
  }

  // Signals go to this thread's sigwait, which stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    std::shared_ptr<services::WebFiles> files;
    services::HttpHandler webHandler;
    if (!web.empty()) {
      files = std::make_shared<services::WebFiles>(web);
      // The page finds the leaderboard at its own address ("lb/"): it needs the codes.
      files->offerSettings("[leaderboard]\npublic_code = " + engine::tomlQuoted(settings.leaderboard.public_code) +
                           "\nprivate_code = " + engine::tomlQuoted(settings.leaderboard.private_code) + "\n");
      webHandler = [files](const services::HttpRequest& req, services::HttpResponse& res) { files->handle(req, res); };
    }
    auto& lb = settings.leaderboard;
    if (lb.max_add < 1 || lb.requests_per_second < 1 || lb.requests_burst < 1 || lb.batch_ms < 0 || lb.batch_ms > 1000)
      return fail(
          configFile.string() +
          ": [leaderboard] max_add, requests_per_second and requests_burst must be 1 or more, batch_ms 0 to 1000");
    services::StoreOptions storeOptions;
    storeOptions.batchTime = std::chrono::milliseconds(lb.batch_ms);
    services::LeaderboardStore store(services::openLeaderboardDatabase(lb.database, dataDir), storeOptions);
    services::HttpServer server(
        limits,
        services::serviceRoutes(store,
                                {lb.public_code, lb.private_code, settings.local.country, lb.trusted_proxy, lb.max_add,
                                 static_cast<double>(lb.requests_per_second), static_cast<double>(lb.requests_burst)},
                                webHandler));
    int bound = server.start(host, port);
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("popit-services listening on http://%s:%d/\n", shownHost.c_str(), bound);
    std::fflush(stdout);
    if (!keptCodes.empty()) engine::writeLog(engine::LogLevel::Info, "leaderboard codes kept in " + keptCodes);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    // The adds still queued are committed and answered before the connections close.
    store.close();
    server.stop();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
