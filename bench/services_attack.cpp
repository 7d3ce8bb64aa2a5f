// Well-behaved requests to popit-services while others misbehave: slow
// clients sending their headers a byte a second, idle connections, and
// kept-alive clients asking as fast as they are answered, all at once. The
// attackers come from other loopback addresses (all of 127/8 is this
// machine), a few per address, as from many machines.
//
//   bench_services_attack PORT PUBLIC PRIVATE [SECONDS] [SLOW] [IDLE] [KEPT]
//   bench_services_attack PORT PUBLIC PRIVATE --adds N
//
// bench/services_attack.sh starts the server and runs both. The first form
// prints the normal requests' latency percentiles and failures; the second
// makes N adds over 8 kept-alive connections and says how long they took.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/RawClient.h"

using testing_support::RawClient;
using Clock = std::chrono::steady_clock;

namespace {

int port = 0;
std::string publicCode, privateCode;
std::atomic<bool> stopping{false};

std::string attacker(int group, int i) { return "127.0." + std::to_string(group) + "." + std::to_string(i + 1); }

std::string get(const std::string& path, bool close) {
  return "GET " + path + " HTTP/1.1\r\nHost: bench\r\n" + (close ? "Connection: close\r\n" : "") + "\r\n";
}

// A byte a second after the request line; reconnects when cut off.
void slowClients(int count) {
  struct Slow {
    std::unique_ptr<RawClient> c;
    size_t sent = 0;
  };
  std::vector<Slow> all(static_cast<size_t>(count));
  const std::string drip = "X-Slow: " + std::string(4000, 'a');
  while (!stopping) {
    for (size_t i = 0; i < all.size(); ++i) {
      auto& s = all[i];
      if (!s.c || s.c->readable()) {
        s.c = std::make_unique<RawClient>(port, attacker(10, static_cast<int>(i) / 4));
        s.c->send("GET /ip HTTP/1.1\r\nHost: bench\r\n");
        s.sent = 0;
      }
      s.c->send(drip.substr(s.sent++ % drip.size(), 1));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// Connections that never send a byte; a new one for each the server ends.
void idleClients(int count) {
  std::vector<std::unique_ptr<RawClient>> all(static_cast<size_t>(count));
  while (!stopping) {
    for (size_t i = 0; i < all.size(); ++i)
      if (!all[i] || all[i]->readable())
        all[i] = std::make_unique<RawClient>(port, attacker(11, static_cast<int>(i) / 10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::atomic<long> keptAnswered{0};

void keptAliveClient(int i) {
  std::string list = get("/lb/" + publicCode + "/pipe/0/10", false);
  while (!stopping) {
    RawClient c(port, attacker(12, i / 4));
    while (!stopping) {
      std::string answer = c.exchange(list, 2000);
      if (answer.rfind("HTTP/1.1 200", 0) != 0) break;
      ++keptAnswered;
    }
  }
}

std::mutex latencyMutex;
std::vector<double> latencies;
std::atomic<long> failed{0};

// What a player's game asks, each on a connection of its own, paced.
void normalClient(int i, int paceMs) {
  const std::string paths[] = {"/lb/" + publicCode + "/pipe/0/10", "/ip", "/geo/127.0.0.1/json/",
                               "/lb/" + privateCode + "/add/Player" + std::to_string(i) + "/"};
  for (long n = 0; !stopping; ++n) {
    std::string path = paths[n % 4];
    if (n % 4 == 3) path += std::to_string(n);
    auto start = Clock::now();
    RawClient c(port);
    bool ok = false;
    if (c.connected() && c.send(get(path, true)) && c.readToEnd(2000)) ok = c.status() == 200;
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!ok) {
      ++failed;
      std::fprintf(stderr, "failed: %s -> %s\n", path.c_str(), c.received().substr(0, 40).c_str());
    } else {
      std::lock_guard lock(latencyMutex);
      latencies.push_back(ms);
    }
    std::this_thread::sleep_until(start + std::chrono::milliseconds(paceMs));
  }
}

double percentile(std::vector<double>& v, double p) {
  if (v.empty()) return 0;
  size_t at = std::min(v.size() - 1, static_cast<size_t>(p / 100.0 * static_cast<double>(v.size())));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(at), v.end());
  return v[at];
}

int adds(long count) {
  std::atomic<long> next{0}, bad{0};
  auto start = Clock::now();
  std::vector<std::thread> writers;
  for (int w = 0; w < 8; ++w)
    writers.emplace_back([&] {
      auto c = std::make_unique<RawClient>(port);
      for (long i; (i = next++) < count;) {
        std::string add =
            get("/lb/" + privateCode + "/add/Player" + std::to_string(i) + "/" + std::to_string(i), false);
        bool ok = false;
        for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
          std::string answer = c->exchange(add, 5000);
          ok = answer.rfind("HTTP/1.1 200", 0) == 0;
          if (!ok && !answer.empty()) break;
          if (!ok) c = std::make_unique<RawClient>(port);  // closed after its share of requests
        }
        if (!ok) ++bad;
      }
    });
  for (auto& t : writers) t.join();
  double s = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("adds: %ld in %.1f s (%.0f a second), %ld failed\n", count, s, static_cast<double>(count) / s,
              bad.load());
  return bad ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s PORT PUBLIC PRIVATE [SECONDS] [SLOW] [IDLE] [KEPT] | --adds N\n", argv[0]);
    return 2;
  }
  port = std::atoi(argv[1]);
  publicCode = argv[2];
  privateCode = argv[3];
  if (argc > 5 && std::string(argv[4]) == "--adds") return adds(std::atol(argv[5]));
  int seconds = argc > 4 ? std::atoi(argv[4]) : 20;
  int slow = argc > 5 ? std::atoi(argv[5]) : 64;
  int idle = argc > 6 ? std::atoi(argv[6]) : 500;
  int kept = argc > 7 ? std::atoi(argv[7]) : 40;

  std::vector<std::thread> threads;
  threads.emplace_back(slowClients, slow);
  threads.emplace_back(idleClients, idle);
  for (int i = 0; i < kept; ++i) threads.emplace_back(keptAliveClient, i);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // all of them in place first
  std::vector<std::thread> normal;
  for (int i = 0; i < 4; ++i) normal.emplace_back(normalClient, i, 10);  // 400 requests a second
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  stopping = true;
  for (auto& t : normal) t.join();
  for (auto& t : threads) t.join();

  std::vector<double> v = latencies;
  std::printf("misbehaving: %d slow, %d idle, %d kept-alive (%ld answers to them)\n", slow, idle, kept,
              keptAnswered.load());
  std::printf("normal requests: %zu answered, %ld failed\n", v.size(), failed.load());
  std::printf("latency ms: p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", percentile(v, 50), percentile(v, 90),
              percentile(v, 99), percentile(v, 100));
  return failed ? 1 : 0;
}
