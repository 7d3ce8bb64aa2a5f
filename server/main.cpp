// popit-services: the leaderboard, IP echo, geolocation and flag services
// on this machine, so that the game's leaderboard works with no network;
// with --web, also the web game's files, so a phone on the same network
// plays from this one address.
//
//   popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID] [--web DIR]
//
// Listens on 127.0.0.1 unless told otherwise; port 0 takes a free one. The
// first line on standard output is "popit-services listening on URL".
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
#include "engine/store/Config.h"

namespace {

const char* kUsage =
    "usage: popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID] [--web DIR]\n"
    "  --listen HOST:PORT        address to serve on (default 127.0.0.1:0, a free port)\n"
    "  --data-dir DIR            folder of the leaderboard's SQLite file\n"
    "  --config FILE             settings: [leaderboard] public_code, private_code; [local] country\n"
    "  --parent PID              end when process PID (the game that started it) ends\n"
    "  --web DIR                 also serve the files of DIR (the built web game) at /\n"
    "  --version                 print the version and quit\n"
    "limits (defaults in brackets):\n"
    "  --request-timeout MS      a request's line, headers and body [10000]\n"
    "  --idle-timeout MS         a kept-alive connection between requests [5000]\n"
    "  --max-connections N       open connections, more get 503 [4000]\n"
    "  --max-per-address N       connections of one client address, more get 429 [64]\n"
    "  --max-requests N          requests on one connection before it is closed [1000]\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "popit-services: %s\n", message.c_str());
  return 2;
}

bool splitHostPort(const std::string& s, std::string& host, int& port) {
  size_t colon = s.rfind(':');
  if (colon == std::string::npos || colon == 0) return false;
  host = s.substr(0, colon);
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  std::string p = s.substr(colon + 1);
  if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
  port = std::stoi(p);
  return port <= 65535;
}

}  // namespace

// What the services read of the game's configuration file: the leaderboard's
// two codes and the country the local geolocation answers.
struct ServiceConfig : engine::Settings {
  struct {
    std::string public_code, private_code;
  } leaderboard;
  struct {
    std::string country;
  } local;
  void fields(engine::SettingsFields& f) override {
    f.text("leaderboard", "public_code", leaderboard.public_code);
    f.text("leaderboard", "private_code", leaderboard.private_code);
    f.text("local", "country", local.country);
  }
};

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:0", dataDir, config, web;
  int parent = -1;
  bool help = false, version = false;
  services::HttpLimits limits;
  engine::CommandLine flags;
  flags.flag({"--help", "-h"}, help, true);
  flags.flag({"--version"}, version, true);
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
  if (!flags.parse(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fprintf(stderr, "popit-services: bad argument \"%s\"\n%s", flags.offending().c_str(), kUsage);
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (version) {
    std::puts("popit-services " POPIT_VERSION);
    return 0;
  }
  if (dataDir.empty()) return fail(std::string("--data-dir is needed\n") + kUsage);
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

  ServiceConfig settings;
  std::filesystem::path configFile = config.empty() ? engine::defaultConfigPath() : std::filesystem::path(config);
  if (!config.empty() && !std::filesystem::exists(configFile))
    return fail("cannot read the configuration \"" + config + "\"");
  if (auto loaded = engine::loadSettings(configFile, settings); !loaded) return fail(loaded.error());
  if (settings.leaderboard.public_code.empty() || settings.leaderboard.private_code.empty())
    return fail(configFile.string() + ": [leaderboard] public_code and private_code must both be set");

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return fail("cannot make the data folder \"" + dataDir + "\": " + ec.message());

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
      webHandler = [files](const services::HttpRequest& req, services::HttpResponse& res) { files->handle(req, res); };
    }
    services::LeaderboardStore store(std::filesystem::path(dataDir) / "leaderboard.sqlite");
    services::HttpServer server(
        limits,
        services::serviceRoutes(
            store, {settings.leaderboard.public_code, settings.leaderboard.private_code, settings.local.country},
            webHandler));
    int bound = server.start(host, port);
    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("popit-services listening on http://%s:%d/\n", shownHost.c_str(), bound);
    std::fflush(stdout);
    int sig = 0;
    sigwait(&stopSignals, &sig);
    server.stop();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
