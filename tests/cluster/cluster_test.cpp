// The world's leaderboard on loopback: a real PostgreSQL started here, several
// popit-services instances over it and the deployed HAProxy front before
// them, under simulated games. Whatever fails, the stored totals are exactly
// the sum of the adds that were answered, and no key counts twice.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "support/Cluster.h"
#include "support/LeaderboardGame.h"
#include "support/PostgresServer.h"
#include "support/RawClient.h"
#include "support/TempDir.h"

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

class ClusterFixture {
 public:
  // False where the database or the front is missing (`skipped` says which)
  // or did not start (`trouble` says why).
  bool startCluster(int instances, const std::string& rates = kLoadRates) {
    auto& pg = PostgresServer::shared();
    if (!pg.ready()) {
      skipped = "cluster: skipped, " + pg.why();
      return false;
    }
    if (haproxyProgram().empty()) {
      skipped = "cluster: skipped, HAProxy is missing (scripts/setup.sh installs haproxy)";
      return false;
    }
    database = pg.newDatabase();
    if (database.empty()) {
      trouble = pg.why();
      return false;
    }
    databaseName = database.substr(std::string("postgresql:///").size());
    databaseName = databaseName.substr(0, databaseName.find('?'));
    cluster = std::make_unique<Cluster>(dir.path() / "cluster", instances, database, ClusterCodes{}, rates);
    trouble = cluster->error();
    return cluster->ok();
  }
  // The totals as the database holds them, read by an instance started
  // afresh on it (it has no list of its own from before).
  std::map<std::string, int64_t> storedTotals() {
    TempDir fresh;
    ServicesProcess reader({"--listen", "127.0.0.1:0", "--data-dir", (fresh.path() / "d").string(), "--config",
                            cluster->configFile().string()});
    if (reader.url().empty()) {
      ADD_FAILURE() << "no reader: " << reader.output();
      return {};
    }
    LeaderboardConnection c(reader.port(), cluster->codes());
    auto list = c.fullList();
    if (!list) {
      ADD_FAILURE() << "the reader gave no list";
      return {};
    }
    return parseList(*list);
  }
  void expectStoredIsAnswered(const Ledger& ledger, const LoadTally& t) {
    EXPECT_EQ(ledger.unsettled(), 0u) << "adds still without an answer after their retries (answered " << t.counted
                                      << ", refused " << t.refused << ", no answer " << t.unknown << ", sent again "
                                      << t.retried << ")";
    auto answered = ledger.answeredTotals();
    auto stored = storedTotals();
    for (auto& [country, total] : answered) EXPECT_EQ(stored[country], total) << country;
    for (auto& [country, total] : stored)
      EXPECT_TRUE(answered.count(country)) << country << " holds " << total << " that no answered add carried";
  }

  TempDir dir;
  std::string database, databaseName;
  std::unique_ptr<Cluster> cluster;
  std::string skipped, trouble;
};

#define START_CLUSTER(n)                             \
  do {                                               \
    if (!startCluster(n)) {                          \
      if (!skipped.empty()) GTEST_SKIP() << skipped; \
      FAIL() << trouble;                             \
    }                                                \
  } while (false)

// One request from a loopback address of this machine's own (all of 127/8
// is), on a connection of its own: the answer's status and body.
std::pair<int, std::string> askFrom(int port, const std::string& from, const std::string& path,
                                    const std::string& headers = "") {
  RawClient c(port, from);
  if (!c.connected()) return {0, ""};
  c.send("GET " + path + " HTTP/1.1\r\nHost: popit\r\n" + headers + "Connection: close\r\n\r\n");
  c.readToEnd(5000);
  const std::string& r = c.received();
  size_t end = r.find("\r\n\r\n");
  if (r.rfind("HTTP/1.1 ", 0) != 0 || end == std::string::npos) return {0, r};
  return {std::atoi(r.c_str() + 9), r.substr(end + 4)};
}

// One request to ::1 at `port`, on a connection of its own: the whole answer.
std::string askOverIpv6(int port, const std::string& path) {
  int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(static_cast<uint16_t>(port));
  a.sin6_addr = in6addr_loopback;
  std::string answer;
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
    timeval wait{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: popit\r\nConnection: close\r\n\r\n";
    if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
      char buf[4096];
      for (ssize_t n; (n = recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<size_t>(n));
    }
  }
  if (fd >= 0) close(fd);
  return answer;
}

// The front names each client to the instances, whatever the client says,
// so the address echo and the per-address rate see players, not the front;
// it listens on IPv6 as well as IPv4.
TEST(ClusterFront, InstancesSeeEachClientsOwnAddress) {
  ClusterFixture f;
  if (!f.startCluster(1, "requests_per_second = 1\nrequests_burst = 3\n")) {
    if (!f.skipped.empty()) GTEST_SKIP() << f.skipped;
    FAIL() << f.trouble;
  }
  int port = f.cluster->frontPort();
  EXPECT_EQ(askFrom(port, "127.0.0.2", "/ip"), std::make_pair(200, std::string("127.0.0.2")));
  EXPECT_EQ(askFrom(port, "127.0.0.2", "/ip", "X-Forwarded-For: 203.0.113.7\r\n"),
            std::make_pair(200, std::string("127.0.0.2")));
  std::string top = "/lb/" + f.cluster->codes().publicCode + "/pipe/0/10";
  int refused = 0;
  for (int i = 0; i < 6; ++i) refused += askFrom(port, "127.0.0.3", top).first == 429;
  EXPECT_GE(refused, 2) << "three tokens, about one more a second";
  EXPECT_EQ(askFrom(port, "127.0.0.4", top).first, 200) << "another player is not held up";
  if (hasIpv6Loopback()) {
    std::string answer = askOverIpv6(port, "/ip");
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_EQ(answer.substr(answer.find("\r\n\r\n") + 4), "::1") << answer;
  }
}

// scripts/cluster.sh, as the benches run it: up, an add through its front
// counted once, an instance killed and back, and everything gone at SIGTERM.
TEST(ClusterScript, ServesThroughItsFrontAndLeavesNothingBehind) {
  // The script starts a database of its own: only the programs are needed here.
  if (!std::filesystem::exists(std::string(PostgresServer::kBin) + "/postgres"))
    GTEST_SKIP() << "cluster: skipped, PostgreSQL is missing (scripts/setup.sh installs postgresql)";
  if (haproxyProgram().empty())
    GTEST_SKIP() << "cluster: skipped, HAProxy is missing (scripts/setup.sh installs haproxy)";
  TempDir dir;
  auto envFile = dir.path() / "env";
  backends::desktop::Process script;
  ASSERT_TRUE(script.start({"bash", std::string(POPIT_SOURCE_DIR) + "/scripts/cluster.sh", "2", "--build",
                            POPIT_BINARY_DIR, "--env", envFile.string()},
                           {.captureOutput = true, .joinErrors = true}));
  for (int i = 0; i < 400 && !std::filesystem::exists(envFile); ++i) {
    ASSERT_FALSE(script.poll()) << script.output();
    std::this_thread::sleep_for(25ms);
  }
  std::this_thread::sleep_for(100ms);
  std::map<std::string, std::string> env;
  std::ifstream in(envFile);
  for (std::string line; std::getline(in, line);)
    if (auto eq = line.find('='); eq != std::string::npos) {
      std::string v = line.substr(eq + 1);
      if (v.size() >= 2 && v.front() == '\'') v = v.substr(1, v.size() - 2);
      env[line.substr(0, eq)] = v;
    }
  std::string front = env["POPIT_FRONT"];
  ASSERT_FALSE(front.empty()) << script.output();
  int port = std::atoi(front.substr(front.rfind(':') + 1).c_str());
  ClusterCodes codes{env["POPIT_PUBLIC"], env["POPIT_PRIVATE"]};
  LeaderboardConnection c(port, codes);
  for (int i = 0; i < 2; ++i)  // the same key twice: counted once
    EXPECT_EQ(c.add("Norway", 5, 0, "script-key").outcome, AddOutcome::Counted);
  EXPECT_EQ(rowTotal(c.fullList().value_or(""), "Norway"), 5);
  EXPECT_EQ(env["POPIT_FRONT6"].empty(), !hasIpv6Loopback()) << "the front binds ::1 where the machine has it";
  if (!env["POPIT_FRONT6"].empty()) {
    EXPECT_EQ(askOverIpv6(port, "/lb/" + codes.publicCode + "/pipe/0/1").rfind("HTTP/1.1 200", 0), 0u);
  }

  std::vector<int> pids;
  std::istringstream list(env["POPIT_PIDS"]);
  for (int pid; list >> pid;) pids.push_back(pid);
  ASSERT_EQ(pids.size(), 2u);
  ::kill(pids[0], SIGKILL);  // the script starts it again; the front routes around it meanwhile
  // A request the front sent on its kept-alive connection to the killed
  // instance ends without an answer (the front closes the client's
  // connection, as a server ending a kept-alive connection does): the game
  // sends it again with its key, and it counts once.
  auto after = c.add("Norway", 8, 5, "script-key-2");
  if (after.outcome == AddOutcome::Unknown) after = c.add("Norway", 8, 5, "script-key-2");
  EXPECT_EQ(after.outcome, AddOutcome::Counted);
  EXPECT_EQ(rowTotal(c.fullList().value_or(""), "Norway"), 8);

  std::string folder = std::filesystem::path(env["POPIT_PGHOST"]).parent_path().string();
  ASSERT_TRUE(std::filesystem::exists(folder));
  EXPECT_EQ(script.stop(20s), 143) << script.output();
  EXPECT_FALSE(std::filesystem::exists(folder)) << "its folder is left";
  EXPECT_FALSE(loopbackAccepts(port)) << "its front still listens";
  EXPECT_NE(::kill(pids[1], 0), 0) << "an instance outlived it";
}

// 50 games of one country at once, 100 hand-overs of 10 pops each: each reads
// the same total as the others and sends its own, and none may be lost.
class OneCountryAtOnce : public ClusterFixture, public ::testing::TestWithParam<int> {};

TEST_P(OneCountryAtOnce, FiftyGamesOfOneCountryAddUpExactly) {
  START_CLUSTER(GetParam());
  Ledger ledger;
  LoadTally tally;
  std::vector<std::thread> games;
  for (int g = 0; g < 50; ++g)
    games.emplace_back([&, g] {
      LeaderboardConnection c(cluster->frontPort(), cluster->codes(), 15s);
      SimulatedGame game("Norway", static_cast<uint64_t>(g));
      for (int h = 0; h < 100; ++h)
        while (!game.handOver(c, 10, ledger, tally)) std::this_thread::sleep_for(10ms);
      game.settle(c, ledger, tally);
    });
  for (auto& t : games) t.join();
  EXPECT_EQ(tally.refused, 0) << "no add should be refused";
  EXPECT_EQ(tally.keysIgnored, 0) << "the service should carry each key back";
  EXPECT_EQ(ledger.answeredTotals()["Norway"], 50000);
  EXPECT_EQ(storedTotals()["Norway"], 50000) << cluster->logs();
}

// Games of many countries through 4 instances at once: each instance's
// batches change many of the same rows, and no two may wait on each other
// (the database would break the tie by refusing one after a second).
TEST(ClusterCountries, ManyCountriesThroughFourInstancesAreNeverRefused) {
  ClusterFixture f;
  if (!f.startCluster(4)) {
    if (!f.skipped.empty()) GTEST_SKIP() << f.skipped;
    FAIL() << f.trouble;
  }
  auto countries = countryNames(40);
  Ledger ledger;
  LoadTally tally;
  std::vector<std::thread> games;
  for (int g = 0; g < 80; ++g)
    games.emplace_back([&, g] {
      // Each a player of its own address: the front holds one address to 64 connections.
      LeaderboardConnection c(f.cluster->frontPort(), f.cluster->codes(), 15s, "127.2.0." + std::to_string(1 + g));
      // Each game hands over for a country of its own choosing each time, so
      // every batch holds many countries in no particular order.
      std::mt19937 r(static_cast<unsigned>(g));
      for (int h = 0; h < 15; ++h) {
        SimulatedGame game(countries[r() % countries.size()], static_cast<uint64_t>(g * 100 + h));
        while (!game.handOver(c, 3, ledger, tally)) std::this_thread::sleep_for(10ms);
      }
    });
  for (auto& t : games) t.join();
  EXPECT_EQ(tally.refused, 0) << f.cluster->logs();
  EXPECT_EQ(tally.unknown, 0);
  EXPECT_EQ(ledger.unsettled(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Instances, OneCountryAtOnce, ::testing::Values(1, 4),
                         [](const auto& info) { return std::to_string(info.param) + "Instances"; });

// A fault in the middle of a mixed load (games handing over, readers reading
// the top ten), then the load goes on, stops, and sends its unanswered adds
// again with their keys.
struct Fault {
  const char* name;
  // Does the harm to the database named `db` or to the cluster; returns what
  // went wrong with that, "" when it did it.
  std::function<std::string(const std::string& db, Cluster&)> act;
};

void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

class ClusterFault : public ClusterFixture, public ::testing::TestWithParam<Fault> {};

const Fault kFaults[] = {
    {"InstanceKilled",
     [](const std::string&, Cluster& c) {
       c.killInstance(0);  // kill -9: no clean-up, its connections just end
       return std::string();
     }},
    {"DatabaseRestarted",
     [](const std::string&, Cluster&) {
       auto& pg = PostgresServer::shared();
       if (!pg.stop()) return std::string("the database did not stop");
       std::this_thread::sleep_for(1s);  // the instances hold or refuse adds meanwhile
       return pg.start() ? std::string() : "the database did not come back: " + pg.why();
     }},
    {"FrontKilled",
     [](const std::string&, Cluster& c) {
       c.killFront();
       std::this_thread::sleep_for(300ms);
       std::string said = c.restartFront();
       return said.empty() ? said : "the front did not come back: " + said;
     }},
    {"DatabaseSlow",
     [](const std::string& db, Cluster&) {
       // Every table of the leaderboard locked against writes for 2 s, in the
       // order they were made, as a batch takes them, so as not to deadlock with one.
       std::string out;
       int code = PostgresServer::shared().sql(
           db,
           "DO $$ DECLARE t record; BEGIN "
           "FOR t IN SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
           "WHERE n.nspname = 'public' AND c.relkind = 'r' ORDER BY c.oid LOOP "
           "EXECUTE format('LOCK TABLE %I IN EXCLUSIVE MODE', t.relname); END LOOP; "
           "PERFORM pg_sleep(2); END $$;",
           out);
       return code == 0 ? std::string() : "the lock did not hold: " + out;
     }},
};

TEST_P(ClusterFault, StoredTotalsAreTheAnsweredAdds) {
  START_CLUSTER(3);
  auto countries = countryNames(12);
  ASSERT_EQ(countries.size(), 12u);
  MixedLoad load(cluster->frontPort(), cluster->codes(), countries, 12, 4);
  ASSERT_TRUE(load.waitUntilEveryGameKnowsKeys()) << cluster->logs();

  EXPECT_EQ(GetParam().act(databaseName, *cluster), "");
  // The load goes on past the fault: adds are answered again.
  int64_t before = load.tally().counted;
  auto until = std::chrono::steady_clock::now() + 10s;
  while (load.tally().counted < before + 50 && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(20ms);
  EXPECT_GE(load.tally().counted, before + 50) << "no adds answered after the fault\n" << cluster->logs();
  load.stop();
  load.settle();
  EXPECT_GT(load.tally().readsOk, 0);
  expectStoredIsAnswered(load.ledger(), load.tally());
  if (HasFailure()) ADD_FAILURE() << cluster->logs();
}

INSTANTIATE_TEST_SUITE_P(Faults, ClusterFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
