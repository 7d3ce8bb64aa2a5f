#pragma once
// The world's leaderboard on loopback, for one test or bench:
// popit-services instances over one database (PostgresServer's, or each its
// own SQLite file) and the HAProxy front with the configuration the
// deployment ships (deploy/), its bind, servers and stats socket moved to a
// temporary folder and loopback.
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/Process.h"
#include "support/ServicesProcess.h"

namespace testing_support {

inline std::string haproxyProgram() {
  for (const char* p : {"/usr/sbin/haproxy", "/usr/bin/haproxy"})
    if (backends::desktop::programExists(p)) return p;
  return backends::desktop::programExists("haproxy") ? "haproxy" : "";
}

// 127.0.0.1:port.
inline sockaddr_in loopbackAddress(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A loopback port free a moment ago, below the range the kernel hands out
// as clients' own ports: a client that connects again and again to a port
// nothing listens on (its server killed) can be given that very port as its
// own and connect to itself, and then the server cannot listen there again.
inline int freeLoopbackPort() {
  int low = 32768;
  if (std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range"); range) range >> low;
  static std::mt19937 pick(std::random_device{}());
  int floor = std::max(1024, low - 12000), span = std::max(1, low - floor);
  for (int attempt = 0; attempt < 200; ++attempt) {
    int port = floor + static_cast<int>(pick() % static_cast<unsigned>(span));
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = loopbackAddress(port);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    if (free) return port;
  }
  return 0;
}

inline bool loopbackAccepts(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopbackAddress(port);
  bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(fd);
  return ok;
}

// Whether this machine has IPv6's loopback address (::1).
inline bool hasIpv6Loopback() {
  std::ifstream in("/proc/net/if_inet6");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("00000000000000000000000000000001 ", 0) == 0) return true;
  return false;
}

// The deployed front's configuration on loopback: `port` for the clients (on
// 127.0.0.1, and on ::1 where the machine has it) and one server line per
// instance port.
inline std::string loopbackFrontConfig(int port, const std::vector<int>& instancePorts,
                                       const std::filesystem::path& runDir) {
  std::ifstream in(std::string(POPIT_SOURCE_DIR) + "/deploy/haproxy.cfg");
  std::ostringstream out;
  std::string line;
  while (std::getline(in, line)) {
    std::string indent =
        line.substr(0, line.find_first_not_of(' ') == std::string::npos ? 0 : line.find_first_not_of(' '));
    std::string body = line.substr(indent.size());
    if (body.rfind("server ", 0) == 0) continue;
    if (body.rfind("bind :::", 0) == 0) {
      if (hasIpv6Loopback()) out << indent << "bind [::1]:" << port << " v6only\n";
    } else if (body.rfind("bind ", 0) == 0) {
      out << indent << "bind 127.0.0.1:" << port << "\n";
    } else if (body.rfind("stats socket ", 0) == 0) {
      std::string rest = body.substr(13);
      rest = rest.substr(std::min(rest.size(), rest.find(' ')));
      out << indent << "stats socket " << (runDir / "admin.sock").string() << rest << "\n";
    } else {
      out << line << "\n";
      if (body.rfind("default-server ", 0) == 0)
        for (size_t i = 0; i < instancePorts.size(); ++i)
          out << indent << "server s" << i + 1 << " 127.0.0.1:" << instancePorts[i] << "\n";
    }
  }
  return out.str();
}

// HAProxy in the foreground with that configuration.
class FrontProcess {
 public:
  FrontProcess(std::filesystem::path dir, std::vector<int> instancePorts)
      : dir_(std::move(dir)), instancePorts_(std::move(instancePorts)) {
    std::filesystem::create_directories(dir_);
    port_ = freeLoopbackPort();
    start();
  }
  ~FrontProcess() { stop(); }

  bool start() {
    { std::ofstream(dir_ / "haproxy.cfg") << loopbackFrontConfig(port_, instancePorts_, dir_); }
    process_ = std::make_unique<backends::desktop::Process>();
    // The deployed limits, but for the connections: a test's open-file limit may be low.
    if (!process_->start({haproxyProgram(), "-db", "-n", "4000", "-f", (dir_ / "haproxy.cfg").string()},
                         {.captureOutput = true, .joinErrors = true}))
      return false;
    for (int i = 0; i < 200; ++i) {
      if (loopbackAccepts(port_)) return true;
      if (process_->poll()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void collect() {
    if (process_) process_->poll();
  }
  void kill() {
    if (!process_) return;
    process_->sendSignal(SIGKILL);
    process_->wait(std::chrono::seconds(10));
  }
  void stop() {
    if (process_ && process_->running()) process_->stop(std::chrono::seconds(5));
  }
  int port() const { return port_; }
  std::string output() const { return process_ ? process_->output() : ""; }

 private:
  std::filesystem::path dir_;
  std::vector<int> instancePorts_;
  int port_ = 0;
  std::unique_ptr<backends::desktop::Process> process_;
};

// The codes every instance of a cluster shares.
struct ClusterCodes {
  std::string publicCode = "cluster-read";
  std::string privateCode = "cluster-write-0123456789";
};

// Every client of a load here is this machine, which the front names
// 127.0.0.1 to the instances: the per-address rate must not cut it short.
inline const char* kLoadRates = "requests_per_second = 1000000\nrequests_burst = 1000000\n";

// N popit-services instances over one database, and the front before them.
class Cluster {
 public:
  // `database` is the services' [leaderboard] database setting ("" for the
  // SQLite file of each instance); `rates` their per-address rate settings.
  Cluster(std::filesystem::path dir, int instances, const std::string& database, ClusterCodes codes = {},
          const std::string& rates = kLoadRates)
      : dir_(std::move(dir)), codes_(std::move(codes)) {
    std::filesystem::create_directories(dir_);
    config_ = dir_ / "services.toml";
    {
      std::ofstream f(config_);
      f << "[leaderboard]\npublic_code = \"" << codes_.publicCode << "\"\nprivate_code = \"" << codes_.privateCode
        << "\"\n";
      if (!database.empty()) f << "database = \"" << database << "\"\n";
      f << "trusted_proxy = \"127.0.0.1\"\n" << rates;
    }
    std::vector<int> ports;
    for (int i = 0; i < instances; ++i) {
      ports.push_back(freeLoopbackPort());
      instances_.emplace_back();
      if (!startInstance(i, ports.back())) return;
    }
    front_ = std::make_unique<FrontProcess>(dir_ / "front", ports);
    if (!loopbackAccepts(front_->port())) error_ = "the front did not start: " + front_->output();
    drainer_ = std::thread([this] {
      while (!stopping_) {
        {
          std::lock_guard lock(mutex_);
          for (auto& i : instances_)
            if (i) i->collect();
          if (front_) front_->collect();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~Cluster() {
    stopping_ = true;
    if (drainer_.joinable()) drainer_.join();
  }
  Cluster(const Cluster&) = delete;
  Cluster& operator=(const Cluster&) = delete;

  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  int frontPort() const { return front_ ? front_->port() : 0; }
  // Ends the front at once, and starts it again (on the same port).
  void killFront() {
    std::lock_guard lock(mutex_);
    front_->kill();
  }
  // "" when it is back, else what it said.
  std::string restartFront() {
    std::lock_guard lock(mutex_);
    return front_->start() ? "" : front_->output();
  }
  const ClusterCodes& codes() const { return codes_; }
  size_t size() const { return instances_.size(); }
  ServicesProcess& instance(size_t i) { return *instances_[i]; }
  int instancePort(size_t i) const { return ports_[i]; }

  // Ends instance i at once, as a crash would.
  void killInstance(size_t i) {
    std::lock_guard lock(mutex_);
    instances_[i]->kill();
  }
  // Starts it again on the same port, as systemd's restart would.
  bool restartInstance(size_t i) {
    std::lock_guard lock(mutex_);
    return startInstance(i, ports_[i]);
  }
  const std::filesystem::path& configFile() const { return config_; }
  // Everything each instance printed (for a failure's message); it stops
  // them first, so that all of it is there.
  std::string logs() {
    std::lock_guard lock(mutex_);
    for (auto& i : instances_)
      if (i) i->stop();
    std::string all;
    for (size_t i = 0; i < instances_.size(); ++i)
      if (instances_[i]) all += "instance " + std::to_string(i + 1) + ":\n" + instances_[i]->output();
    return all;
  }

 private:
  bool startInstance(size_t i, int port) {
    if (ports_.size() <= i) ports_.resize(i + 1);
    ports_[i] = port;
    instances_[i].reset();
    instances_[i] = std::make_unique<ServicesProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:" + std::to_string(port), "--data-dir", (dir_ / ("i" + std::to_string(i))).string(),
        "--config", config_.string(), "--idle-timeout", "65000", "--max-per-address", "1000"});
    if (instances_[i]->url().empty()) {
      error_ = "instance " + std::to_string(i + 1) + " did not start: " + instances_[i]->output();
      return false;
    }
    return true;
  }

  std::filesystem::path dir_;
  ClusterCodes codes_;
  std::filesystem::path config_;
  std::vector<std::unique_ptr<ServicesProcess>> instances_;
  std::vector<int> ports_;
  std::unique_ptr<FrontProcess> front_;
  std::string error_;
  // The instances' and the front's output is taken in as it comes (see
  // ServicesProcess::collect); the lock keeps that apart from a kill or a start.
  std::mutex mutex_;
  std::atomic<bool> stopping_{false};
  std::thread drainer_;
};

}  // namespace testing_support
