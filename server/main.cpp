// popit-services: the leaderboard, IP echo, geolocation and flag services
// on this machine, so that the game's leaderboard works with no network.
//
//   popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID]
//
// Listens on 127.0.0.1 unless told otherwise; port 0 takes a free one. The
// first line on standard output is "popit-services listening on URL".
#include <httplib.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "LeaderboardStore.h"
#include "ServiceRoutes.h"
#include "engine/core/CommandLine.h"
#include "engine/store/Config.h"

namespace {

const char* kUsage =
    "usage: popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID]\n"
    "  --listen HOST:PORT  address to serve on (default 127.0.0.1:0, a free port)\n"
    "  --data-dir DIR      folder of the leaderboard's SQLite file\n"
    "  --config FILE       settings: [leaderboard] public_code, private_code; [local] country\n"
    "  --parent PID        end when process PID (the game that started it) ends\n"
    "  --version           print the version and quit\n";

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

int main(int argc, char** argv) {
  std::string listen = "127.0.0.1:0", dataDir, config;
  int parent = -1;
  bool help = false, version = false;
  engine::CommandLine flags;
  flags.flag({"--help", "-h"}, help, true);
  flags.flag({"--version"}, version, true);
  flags.text({"--listen"}, listen);
  flags.text({"--data-dir"}, dataDir);
  flags.text({"--config"}, config);
  flags.number({"--parent"}, parent);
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
  if (parent >= 0) {
    // The game's end sends SIGTERM, which stops the server as any stop does;
    // a game that ended before this was set can no longer send it.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 1;
  }

  engine::Settings settings;
  std::filesystem::path configFile = config.empty() ? engine::defaultConfigPath() : std::filesystem::path(config);
  if (!config.empty() && !std::filesystem::exists(configFile))
    return fail("cannot read the configuration \"" + config + "\"");
  if (auto loaded = engine::loadSettings(configFile, settings); !loaded) return fail(loaded.error());
  if (settings.leaderboard.public_code.empty() || settings.leaderboard.private_code.empty())
    return fail(configFile.string() + ": [leaderboard] public_code and private_code must both be set");

  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  if (ec) return fail("cannot make the data folder \"" + dataDir + "\": " + ec.message());

  // Signals go to one waiting thread, which stops the server cleanly.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  try {
    services::LeaderboardStore store(std::filesystem::path(dataDir) / "leaderboard.sqlite");
    httplib::Server server;
    server.set_read_timeout(5, 0);
    server.set_write_timeout(5, 0);
    server.set_payload_max_length(64 * 1024);
    // Replies go out in two writes; without this, Nagle and delayed ACKs add 40 ms to each.
    server.set_tcp_nodelay(true);
    // An idle kept-alive connection holds a worker, and a stop waits for it.
    server.set_keep_alive_timeout(1);
    services::installRoutes(
        server, store, {settings.leaderboard.public_code, settings.leaderboard.private_code, settings.local.country});
    int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return fail("cannot listen on " + listen);

    std::thread([&server, stopSignals] {
      int sig = 0;
      sigwait(&stopSignals, &sig);
      // A signal can come before the server has started listening, when
      // stop() would do nothing yet.
      while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      server.stop();
    }).detach();

    std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    std::printf("popit-services listening on http://%s:%d/\n", shownHost.c_str(), bound);
    std::fflush(stdout);
    server.listen_after_bind();
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  return 0;
}
