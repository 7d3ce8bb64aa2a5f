// The world's leaderboard under load, on this machine: scripts/cluster.sh
// starts PostgreSQL (durable, as deployed), N popit-services instances and
// the HAProxy front of deploy/ on loopback; clients speak the game's own
// protocol through the front.
//
//   BM_MixedLoad/I/S/C C kept-alive connections (64, and 1024 to find the
//                      ceiling: each add waits for its batch, so 64 of them
//                      measure that wait more than the service), each from a
//                      loopback address of its own, 80 % top-ten reads and
//                      20 % adds (each with its base and key), I instances,
//                      on PostgreSQL (S = 0) or on the SQLite default (S = 1,
//                      one instance): adds and reads a second, p50 and p99.
//   BM_SimulatedDay    hand-overs from simulated games over 250 countries
//                      through 4 instances: a full-list read, then the add
//                      (with retries of unanswered adds by their keys); one
//                      instance is killed (kill -9, back a second later) a
//                      third of the way in and the database restarted at two
//                      thirds; then every country's total is held against
//                      the sum of its answered hand-overs.
//
// POPIT_BENCH_SECONDS (10) sets the mixed load's length; POPIT_DAY_HANDOVERS
// (1000000), POPIT_DAY_GAMES (10000) and POPIT_DAY_CONNECTIONS (256) the day.
// scripts/cluster.sh's POPIT_CPUS_* pin the parts to cores of their own (run
// the bench itself under taskset on others).
// Figures and commands: docs/performance.md, "The world's leaderboard".
#include <benchmark/benchmark.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "backends/desktop/Process.h"
#include "support/Cluster.h"
#include "support/LeaderboardGame.h"
#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

long envNumber(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atol(v) : fallback;
}

// The loopback address of client `i`: every client a player of its own, as
// the front counts connections and rates by address.
std::string clientAddress(size_t i) { return "127.1." + std::to_string(i / 200) + "." + std::to_string(1 + i % 200); }

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  size_t k = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(k), v.end());
  return v[k];
}

// scripts/cluster.sh as a child, and the settings it wrote.
class ScriptCluster {
 public:
  ScriptCluster(int instances, bool sqlite) {
    std::vector<std::string> argv = {"bash",
                                     std::string(POPIT_SOURCE_DIR) + "/scripts/cluster.sh",
                                     std::to_string(instances),
                                     "--build",
                                     POPIT_BINARY_DIR,
                                     "--env",
                                     (dir_.path() / "env").string()};
    if (sqlite) argv.push_back("--sqlite");
    if (!script_.start(argv, {.captureOutput = true, .joinErrors = true})) return;
    for (int i = 0; i < 600 && !std::filesystem::exists(dir_.path() / "env"); ++i) {
      if (script_.poll()) break;
      std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(100ms);  // the file is written in one go; let it land
    std::ifstream in(dir_.path() / "env");
    std::string line;
    while (std::getline(in, line)) {
      size_t eq = line.find('=');
      if (eq == std::string::npos) continue;
      std::string value = line.substr(eq + 1);
      if (value.size() >= 2 && value.front() == '\'') value = value.substr(1, value.size() - 2);
      settings_[line.substr(0, eq)] = value;
    }
    std::string front = settings_["POPIT_FRONT"];
    if (!front.empty()) port_ = std::atoi(front.substr(front.rfind(':') + 1).c_str());
    codes_.publicCode = settings_["POPIT_PUBLIC"];
    codes_.privateCode = settings_["POPIT_PRIVATE"];
  }
  ~ScriptCluster() { script_.stop(30s); }

  bool ok() const { return port_ > 0; }
  std::string output() const { return script_.output(); }
  int frontPort() const { return port_; }
  const ClusterCodes& codes() const { return codes_; }

  // kill -9; the script starts it again a second later.
  void killInstance(size_t i) {
    std::vector<int> pids;
    std::istringstream in(settings_["POPIT_PIDS"]);
    for (int pid; in >> pid;) pids.push_back(pid);
    if (i < pids.size()) ::kill(pids[i], SIGKILL);
  }
  // A fast restart: connections are cut, running transactions rolled back.
  bool restartDatabase() {
    std::vector<std::string> argv;
    if (settings_["POPIT_PGUSER"] == "nobody")
      argv = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", "--"};
    argv.push_back(postgresProgram("pg_ctl"));
    for (std::string a : {std::string("-D"), settings_["POPIT_PGDATA"], std::string("-m"), std::string("fast"),
                          std::string("-w"), std::string("restart")})
      argv.push_back(a);
    backends::desktop::Process p;
    if (!p.start(argv, {.captureOutput = true, .joinErrors = true})) return false;
    auto code = p.wait(60s);
    return code && *code == 0;
  }
  // The totals as the database holds them, read by an instance started afresh.
  std::map<std::string, int64_t> storedTotals() {
    TempDir fresh;
    auto config = fresh.write("services.toml", "[leaderboard]\npublic_code = \"" + codes_.publicCode +
                                                   "\"\nprivate_code = \"" + codes_.privateCode + "\"\ndatabase = \"" +
                                                   settings_["POPIT_DATABASE"] + "\"\n");
    ServicesProcess reader(
        {"--listen", "127.0.0.1:0", "--data-dir", (fresh.path() / "d").string(), "--config", config.string()});
    if (reader.url().empty()) return {};
    LeaderboardConnection c(reader.port(), codes_);
    auto list = c.fullList();
    return list ? parseList(*list) : std::map<std::string, int64_t>{};
  }

 private:
  static std::string postgresProgram(const char* name) {
    std::string best;
    std::error_code ec;
    for (auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
      if (std::filesystem::exists(e.path() / "bin" / name) && e.path().string() > best) best = e.path().string();
    return best + "/bin/" + name;
  }

  TempDir dir_;
  backends::desktop::Process script_;
  std::map<std::string, std::string> settings_;
  int port_ = 0;
  ClusterCodes codes_;
};

void BM_MixedLoad(benchmark::State& state) {
  int instances = static_cast<int>(state.range(0));
  bool sqlite = state.range(1) != 0;
  const int kConnections = static_cast<int>(state.range(2));
  double seconds = static_cast<double>(envNumber("POPIT_BENCH_SECONDS", 10));
  ScriptCluster cluster(instances, sqlite);
  if (!cluster.ok()) {
    state.SkipWithError(("the cluster did not start: " + cluster.output()).c_str());
    return;
  }
  auto countries = countryNames(250);
  for (auto _ : state) {
    std::vector<std::vector<double>> addMs(kConnections), readMs(kConnections);
    std::atomic<int64_t> addFailures{0}, readFailures{0};
    std::atomic<bool> measuring{false}, stop{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kConnections; ++t)
      threads.emplace_back([&, t] {
        LeaderboardConnection c(cluster.frontPort(), cluster.codes(), 15s, clientAddress(static_cast<size_t>(t)));
        std::mt19937_64 r(static_cast<uint64_t>(t));
        while (!stop) {
          if (r() % 5 == 0) {
            char key[33];
            std::snprintf(key, sizeof key, "%016llx%016llx", static_cast<unsigned long long>(r()),
                          static_cast<unsigned long long>(r()));
            auto reply = c.add(countries[r() % countries.size()], 1 + static_cast<int64_t>(r() % 20), 0, key);
            if (reply.outcome != AddOutcome::Counted && measuring) ++addFailures;
            if (measuring) addMs[static_cast<size_t>(t)].push_back(reply.milliseconds);
          } else {
            double ms = 0;
            if (!c.topTen(&ms) && measuring) ++readFailures;
            if (measuring) readMs[static_cast<size_t>(t)].push_back(ms);
          }
        }
      });
    std::this_thread::sleep_for(1s);  // every connection made, the lists warm
    measuring = true;
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    measuring = false;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    stop = true;
    for (auto& t : threads) t.join();
    std::vector<double> adds, reads;
    for (auto& v : addMs) adds.insert(adds.end(), v.begin(), v.end());
    for (auto& v : readMs) reads.insert(reads.end(), v.begin(), v.end());
    state.SetIterationTime(elapsed);
    state.counters["adds_per_s"] = static_cast<double>(adds.size()) / elapsed;
    state.counters["reads_per_s"] = static_cast<double>(reads.size()) / elapsed;
    state.counters["add_p50_ms"] = percentile(adds, 0.50);
    state.counters["add_p99_ms"] = percentile(adds, 0.99);
    state.counters["top10_p50_ms"] = percentile(reads, 0.50);
    state.counters["top10_p99_ms"] = percentile(reads, 0.99);
    state.counters["add_failures"] = static_cast<double>(addFailures);
    state.counters["read_failures"] = static_cast<double>(readFailures);
  }
}
BENCHMARK(BM_MixedLoad)
    ->ArgNames({"instances", "sqlite", "connections"})
    ->Args({1, 0, 64})
    ->Args({2, 0, 64})
    ->Args({4, 0, 64})
    ->Args({1, 1, 64})
    ->Args({1, 0, 1024})
    ->Args({2, 0, 1024})
    ->Args({4, 0, 1024})
    ->Args({1, 1, 1024})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_SimulatedDay(benchmark::State& state) {
  const int64_t handOvers = envNumber("POPIT_DAY_HANDOVERS", 1000000);
  const size_t gameCount = static_cast<size_t>(std::max(1L, envNumber("POPIT_DAY_GAMES", 10000)));
  const size_t connections =
      std::min(gameCount, static_cast<size_t>(std::max(1L, envNumber("POPIT_DAY_CONNECTIONS", 256))));
  ScriptCluster cluster(4, false);
  if (!cluster.ok()) {
    state.SkipWithError(("the cluster did not start: " + cluster.output()).c_str());
    return;
  }
  auto countries = countryNames(250);
  for (auto _ : state) {
    std::deque<SimulatedGame> games;
    for (size_t g = 0; g < gameCount; ++g) games.emplace_back(countries[g % countries.size()], g + 1);
    Ledger ledger;
    LoadTally tally;
    std::atomic<int64_t> done{0};
    std::vector<std::vector<double>> addMs(connections), readMs(connections);
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (size_t t = 0; t < connections; ++t)
      threads.emplace_back([&, t] {
        LeaderboardConnection c(cluster.frontPort(), cluster.codes(), 15s, clientAddress(t));
        std::mt19937 r(static_cast<unsigned>(t));
        // This connection's games take turns: each one's read and add fall
        // between the other games' reads and adds of its country.
        for (size_t g = t; done.fetch_add(1) < handOvers; g = g + connections < gameCount ? g + connections : t)
          games[g].handOver(c, 1 + static_cast<int64_t>(r() % 50), ledger, tally, &addMs[t], &readMs[t]);
      });
    std::thread faults([&] {
      auto waitFor = [&](int64_t n) {
        while (done < n) std::this_thread::sleep_for(10ms);
      };
      waitFor(handOvers / 3);
      cluster.killInstance(0);
      waitFor(2 * handOvers / 3);
      if (!cluster.restartDatabase()) std::fprintf(stderr, "cluster_bench: the database did not restart\n");
    });
    for (auto& t : threads) t.join();
    faults.join();
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Adds still without an answer go again with their keys.
    std::vector<std::thread> settlers;
    for (size_t t = 0; t < connections; ++t)
      settlers.emplace_back([&, t] {
        LeaderboardConnection c(cluster.frontPort(), cluster.codes(), 15s, clientAddress(t));
        for (size_t g = t; g < gameCount; g += connections) games[g].settle(c, ledger, tally);
      });
    for (auto& t : settlers) t.join();

    auto answered = ledger.answeredTotals();
    auto stored = cluster.storedTotals();
    int wrong = 0;
    for (auto& country : countries)
      if (stored[country] != answered[country]) {
        ++wrong;
        std::fprintf(stderr, "cluster_bench: %s holds %lld, its answered hand-overs carried %lld\n", country.c_str(),
                     static_cast<long long>(stored[country]), static_cast<long long>(answered[country]));
      }
    std::vector<double> adds, reads;
    for (auto& v : addMs) adds.insert(adds.end(), v.begin(), v.end());
    for (auto& v : readMs) reads.insert(reads.end(), v.begin(), v.end());
    state.SetIterationTime(seconds);
    state.counters["handovers_per_s"] = static_cast<double>(handOvers) / seconds;
    state.counters["add_p99_ms"] = percentile(adds, 0.99);
    state.counters["read_p99_ms"] = percentile(reads, 0.99);
    state.counters["countries_wrong"] = wrong;
    state.counters["unsettled"] = static_cast<double>(ledger.unsettled());
    state.counters["unknown"] = static_cast<double>(tally.unknown);
    state.counters["refused"] = static_cast<double>(tally.refused);
    state.counters["retried"] = static_cast<double>(tally.retried);
    state.counters["keys_ignored"] = static_cast<double>(tally.keysIgnored);
  }
}
BENCHMARK(BM_SimulatedDay)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
