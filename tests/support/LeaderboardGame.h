#pragma once
// Simulated games speaking the leaderboard's own protocol, for the cluster's
// fault tests and the world-scale benches: a hand-over reads the full list,
// finds its country's row, and sends the new total with the total it read
// (Leaderboard-Base) and a fresh Idempotency-Key. An add whose answer was
// lost after it was sent is sent again with its key at the next hand-over,
// but only to a service whose replies carried the key back; an add refused
// (503, 429...) gives its pops back to the next hand-over. A ledger keeps,
// per key, what each add carried and whether it was answered, so a test can
// hold the stored totals against the answered adds.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/Cluster.h"
#include "support/RawClient.h"

namespace testing_support {

// Names the leaderboard knows, each its own spelling: ISO 3166's names,
// then "Earth" (250 in all); the first `count`.
inline std::vector<std::string> countryNames(size_t count) {
  std::vector<std::string> names;
  std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
  auto doc = nlohmann::json::parse(in, nullptr, false);
  if (!doc.is_discarded())
    for (auto& c : doc["3166-1"])
      if (names.size() < count) names.push_back(c.value("name", ""));
  if (names.size() < count) names.push_back("Earth");
  return names;
}

// Every byte but letters and digits escaped: one path segment.
inline std::string escapeSegment(const std::string& s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// "name|score" lines into totals by name (the first row of a name counts).
inline std::map<std::string, int64_t> parseList(const std::string& body) {
  std::map<std::string, int64_t> rows;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    std::string line = body.substr(start, end - start);
    size_t bar = line.rfind('|');
    if (bar != std::string::npos) rows.emplace(line.substr(0, bar), std::atoll(line.c_str() + bar + 1));
    start = end + 1;
  }
  return rows;
}

// The total of `country`'s first row in a list text, 0 when it has none.
inline int64_t rowTotal(const std::string& body, const std::string& country) {
  size_t at = 0;
  while (at < body.size()) {
    if (body.compare(at, country.size(), country) == 0 && at + country.size() < body.size() &&
        body[at + country.size()] == '|')
      return std::atoll(body.c_str() + at + country.size() + 1);
    at = body.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return 0;
}

// Whether an add counted, as far as its sender can tell.
enum class AddOutcome {
  Counted,     // answered 200
  NotCounted,  // refused with a status that says so, or never sent
  Unknown,     // sent, and no answer that says either way
};

struct AddReply {
  AddOutcome outcome = AddOutcome::Unknown;
  int status = 0;            // 0: no answer
  bool keyHonoured = false;  // the reply carried the key back
  double milliseconds = 0;
};

// One kept-alive HTTP/1.1 connection from a loopback address of our own
// choosing (all of 127/8 is this machine), so a load can stand for many
// players, each with its own address as the front sees it.
class LoopbackHttp {
 public:
  struct Reply {
    bool connected = false;  // a connection was there to send on
    int status = 0;          // 0: no whole answer came
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
  };

  LoopbackHttp(int port, std::string from, std::chrono::milliseconds timeout)
      : port_(port), from_(std::move(from)), timeoutMs_(static_cast<int>(timeout.count())) {}
  ~LoopbackHttp() { drop(); }
  LoopbackHttp(const LoopbackHttp&) = delete;
  LoopbackHttp& operator=(const LoopbackHttp&) = delete;

  Reply get(const std::string& path, const std::vector<std::pair<std::string, std::string>>& headers = {}) {
    Reply reply;
    if (fd_ < 0 && !connectNow()) return reply;
    reply.connected = true;
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: popit\r\n";
    for (auto& [k, v] : headers) request += k + ": " + v + "\r\n";
    request += "\r\n";
    if (!sendAll(fd_, request) || !receive(reply)) drop();
    return reply;
  }

 private:
  bool connectNow() {
    fd_ = connectFromLoopback(port_, from_);
    if (fd_ < 0) return false;
    int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    buffer_.clear();
    return true;
  }
  void drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    buffer_.clear();
  }
  // Reads until `buffer_` holds `size` bytes; false on an end, an error or the time-out.
  bool fill(size_t size, std::chrono::steady_clock::time_point until) {
    char chunk[16384];
    while (buffer_.size() < size) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, left) <= 0) return false;
      ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
    return true;
  }
  bool receive(Reply& reply) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    size_t end;
    while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
      if (!fill(buffer_.size() + 1, until)) return false;
    std::string head = buffer_.substr(0, end);
    if (head.rfind("HTTP/1.", 0) != 0 || head.size() < 12) return false;
    int status = std::atoi(head.c_str() + 9);
    size_t at = head.find("\r\n");
    while (at != std::string::npos) {
      size_t next = head.find("\r\n", at + 2);
      std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
      size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (auto& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        size_t v = line.find_first_not_of(' ', colon + 1);
        reply.headers[name] = v == std::string::npos ? "" : line.substr(v);
      }
      at = next;
    }
    size_t length = reply.headers.count("content-length") ? std::stoul(reply.headers["content-length"]) : 0;
    if (!fill(end + 4 + length, until)) return false;
    reply.body = buffer_.substr(end + 4, length);
    buffer_.erase(0, end + 4 + length);
    reply.status = status;
    if (reply.headers["connection"] == "close") drop();
    return true;
  }

  int port_;
  std::string from_;
  int timeoutMs_;
  int fd_ = -1;
  std::string buffer_;
};

// One game's web client on its own kept-alive connection to the front (from
// `from`, a loopback address).
class LeaderboardConnection {
 public:
  LeaderboardConnection(int port, ClusterCodes codes, std::chrono::milliseconds timeout = std::chrono::seconds(5),
                        std::string from = "127.0.0.1")
      : http_(port, std::move(from), timeout), codes_(std::move(codes)) {}

  // The whole list, or nothing when no good answer came.
  std::optional<std::string> fullList(double* ms = nullptr) { return read("/lb/" + codes_.publicCode + "/pipe", ms); }
  std::optional<std::string> topTen(double* ms = nullptr) {
    return read("/lb/" + codes_.publicCode + "/pipe/0/10", ms);
  }

  AddReply add(const std::string& country, int64_t total, int64_t base, const std::string& key) {
    AddReply reply;
    auto start = std::chrono::steady_clock::now();
    auto r = http_.get("/lb/" + codes_.privateCode + "/add/" + escapeSegment(country) + "/" + std::to_string(total),
                       {{"Leaderboard-Base", std::to_string(base)}, {"Idempotency-Key", key}});
    reply.milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    reply.status = r.status;
    if (r.status == 0) {
      // A connection that was never made carried nothing; any other failure
      // may have come after the service read the request.
      reply.outcome = r.connected ? AddOutcome::Unknown : AddOutcome::NotCounted;
      return reply;
    }
    reply.keyHonoured = r.headers["idempotency-key"] == key;
    if (r.status == 200)
      reply.outcome = AddOutcome::Counted;
    else if (r.status >= 500 && r.status != 503)
      reply.outcome = AddOutcome::Unknown;  // the front lost the instance's answer
    else
      reply.outcome = AddOutcome::NotCounted;
    return reply;
  }

 private:
  std::optional<std::string> read(const std::string& path, double* ms) {
    auto start = std::chrono::steady_clock::now();
    auto r = http_.get(path);
    if (r.status == 0 && r.connected) r = http_.get(path);  // a kept-alive connection the far end had closed
    if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (r.status != 200) return std::nullopt;
    return r.body;
  }

  LoopbackHttp http_;
  ClusterCodes codes_;
};

// What the games sent and were told, by key.
class Ledger {
 public:
  struct Entry {
    std::string country;
    int64_t pops = 0;
    bool answered = false;  // a 200 came for this key
    bool refused = false;   // refused at its first send: its pops went on under another key
    int answers = 0;        // how many 200s (a retry answered again counts here)
  };
  void sent(const std::string& key, const std::string& country, int64_t pops) {
    std::lock_guard lock(mutex_);
    entries_.emplace(key, Entry{country, pops});
  }
  void refused(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.at(key).refused = true;
  }
  void answered(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto& e = entries_.at(key);
    e.answered = true;
    ++e.answers;
  }
  // The sum of the answered adds' pops, by country.
  std::map<std::string, int64_t> answeredTotals() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, int64_t> totals;
    for (auto& [key, e] : entries_)
      if (e.answered) totals[e.country] += e.pops;
    return totals;
  }
  // Adds sent that have neither an answer nor a refusal: they may or may not have counted.
  size_t unsettled() const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                             [](auto& kv) { return !kv.second.answered && !kv.second.refused; }));
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
};

// Counts of what the games saw, for a test's or bench's report.
struct LoadTally {
  std::atomic<int64_t> counted{0}, refused{0}, unknown{0}, retried{0}, readsOk{0}, readsFailed{0};
  std::atomic<int64_t> keysIgnored{0};  // 200s whose reply did not carry the key
};

// One simulated game: a country, the pops it holds back, the adds it must
// send again with their keys.
class SimulatedGame {
 public:
  SimulatedGame(std::string country, uint64_t seed) : country_(std::move(country)), random_(seed) {}

  const std::string& country() const { return country_; }
  bool hasUnanswered() const { return !unanswered_.empty(); }
  // Whether a reply has shown that the service honours keys.
  bool knowsKeys() const { return honoursKeys_; }

  // A hand-over of `pops`: earlier adds with no answer go again first, each
  // with its key, then the new pops (with any refused before) in a new add.
  // False when the full-list read failed (the pops wait).
  bool handOver(LeaderboardConnection& c, int64_t pops, Ledger& ledger, LoadTally& tally,
                std::vector<double>* addMs = nullptr, std::vector<double>* readMs = nullptr) {
    pending_ += pops;
    double ms = 0;
    auto list = c.fullList(&ms);
    if (readMs) readMs->push_back(ms);
    if (!list) {
      ++tally.readsFailed;
      return false;
    }
    ++tally.readsOk;
    int64_t base = rowTotal(*list, country_);

    for (size_t i = 0; i < unanswered_.size();) {
      auto& u = unanswered_[i];
      ++tally.retried;
      auto reply = c.add(country_, base + u.pops, base, u.key);
      if (addMs) addMs->push_back(reply.milliseconds);
      if (reply.outcome == AddOutcome::Counted) {
        ledger.answered(u.key);
        ++tally.counted;
        unanswered_.erase(unanswered_.begin() + static_cast<long>(i));
      } else {
        ++i;  // still unknown, or refused this time: it may have counted the first time
      }
    }
    if (pending_ == 0 && !sendZero_) return true;
    std::string key = newKey();
    int64_t carried = pending_;
    ledger.sent(key, country_, carried);
    auto reply = c.add(country_, base + carried, base, key);
    if (addMs) addMs->push_back(reply.milliseconds);
    switch (reply.outcome) {
      case AddOutcome::Counted:
        ledger.answered(key);
        ++tally.counted;
        if (!reply.keyHonoured) ++tally.keysIgnored;
        honoursKeys_ = reply.keyHonoured;
        pending_ = 0;
        break;
      case AddOutcome::NotCounted:
        ledger.refused(key);
        ++tally.refused;
        break;  // the pops stay for the next hand-over
      case AddOutcome::Unknown:
        ++tally.unknown;
        pending_ = 0;
        // Sent again with its key only where keys are known to be honoured;
        // elsewhere a second send could count twice, so the pops are gone.
        if (honoursKeys_) unanswered_.push_back({key, carried});
        break;
    }
    return true;
  }

  // Sends the unanswered adds again (with their keys) until each is answered
  // or `tries` run out.
  void settle(LeaderboardConnection& c, Ledger& ledger, LoadTally& tally, int tries = 40) {
    for (int t = 0; t < tries && hasUnanswered(); ++t) {
      int64_t keep = pending_;
      pending_ = 0;
      handOver(c, 0, ledger, tally);
      pending_ += keep;
      if (hasUnanswered()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }

  // Whether a hand-over of nothing still sends (the game does).
  void sendZeroHandOvers(bool on) { sendZero_ = on; }

 private:
  struct Unanswered {
    std::string key;
    int64_t pops;
  };
  std::string newKey() {
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(random_()),
                  static_cast<unsigned long long>(random_()));
    return buf;
  }

  std::string country_;
  std::mt19937_64 random_;
  int64_t pending_ = 0;
  std::atomic<bool> honoursKeys_{false};  // read by a load's watcher too
  bool sendZero_ = false;
  std::vector<Unanswered> unanswered_;
};

// A mixed load on the front: game threads hand over (a full-list read and an
// add each), reader threads read the top ten, until stop().
class MixedLoad {
 public:
  MixedLoad(int port, ClusterCodes codes, std::vector<std::string> countries, int gameThreads, int readerThreads)
      : port_(port), codes_(std::move(codes)) {
    for (int i = 0; i < gameThreads; ++i)
      games_.emplace_back(countries[static_cast<size_t>(i) % countries.size()], 1000 + static_cast<uint64_t>(i));
    for (size_t i = 0; i < games_.size(); ++i)
      threads_.emplace_back([this, i] {
        LeaderboardConnection c(port_, codes_);
        std::mt19937 r(static_cast<unsigned>(i));
        while (!stop_)
          if (!games_[i].handOver(c, 1 + static_cast<int64_t>(r() % 20), ledger_, tally_))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));  // no list: try again soon
      });
    for (int i = 0; i < readerThreads; ++i)
      threads_.emplace_back([this] {
        LeaderboardConnection c(port_, codes_);
        while (!stop_) {
          if (c.topTen()) {
            ++tally_.readsOk;
          } else {
            ++tally_.readsFailed;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          }
        }
      });
  }
  ~MixedLoad() { stop(); }

  void stop() {
    stop_ = true;
    for (auto& t : threads_)
      if (t.joinable()) t.join();
  }
  // After stop(): every add left without an answer goes again with its key.
  void settle() {
    std::vector<std::thread> settlers;
    for (auto& g : games_)
      settlers.emplace_back([this, &g] {
        LeaderboardConnection c(port_, codes_);
        g.settle(c, ledger_, tally_);
      });
    for (auto& t : settlers) t.join();
  }

  // Waits until every game has had an add answered with its key carried
  // back (so each knows it may send an unanswered add again); false when
  // that does not come in time.
  bool waitUntilEveryGameKnowsKeys(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (std::all_of(games_.begin(), games_.end(), [](const SimulatedGame& g) { return g.knowsKeys(); })) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  Ledger& ledger() { return ledger_; }
  LoadTally& tally() { return tally_; }

 private:
  int port_;
  ClusterCodes codes_;
  std::deque<SimulatedGame> games_;  // games stay in place: their threads hold them
  std::vector<std::thread> threads_;
  std::atomic<bool> stop_{false};
  Ledger ledger_;
  LoadTally tally_;
};

}  // namespace testing_support
