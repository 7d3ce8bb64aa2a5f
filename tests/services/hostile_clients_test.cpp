// popit-services among clients that misbehave: slow, idle, greedy or huge.
// Each case holds its misbehaviour while a well-behaved client asks, and
// that client must be answered. Real HTTP on loopback, from several
// loopback addresses, with short limits so the deadlines come quickly.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "support/RawClient.h"
#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using testing_support::RawClient;
using testing_support::ServicesProcess;
using testing_support::TempDir;

namespace {

// Runs the real server as a child process with small limits and misuses it over raw sockets, while
// an ordinary HTTP client checks that it still gets answers. Most tests share a fixture that
// starts a new server for each of them; the test of the total connection cap starts its own with
// other limits. Misbehaving clients bind to different loopback addresses, so that a test meets the
// limit it is about and not the share of one address. Refusals are checked by status and, in some
// tests, by the log, which is read once the server has been stopped.
constexpr int kRequestTimeoutMs = 1000;
// The tests spread their connections by this number: more than 8 at once from one address are
// refused with 429, which would hide the behaviour under test.
constexpr int kPerAddress = 8;
constexpr int kMaxRequests = 5;

// Gives each test its own server and data folder, so connections, counts and log lines of one test
// do not reach the next.
class HostileClients : public ::testing::Test {
 protected:
  void SetUp() override {
    // The public code "r" is what the kept-alive test later puts in its path, /lb/r/pipe.
    auto config = dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\n");
    proc = std::make_unique<ServicesProcess>(std::vector<std::string>{
        "--data-dir", (dir.path() / "data").string(), "--config", config.string(), "--request-timeout",
        std::to_string(kRequestTimeoutMs), "--idle-timeout", "500", "--max-per-address", std::to_string(kPerAddress),
        "--max-requests", std::to_string(kMaxRequests)});
    ASSERT_FALSE(proc->url().empty()) << proc->output();
  }

  // A well-behaved client's request, on a fresh connection, with a time-out
  // far below how long the misbehaviour lasts.
  void expectAnswered(const std::string& what) {
    httplib::Client client("127.0.0.1", proc->port());
    client.set_connection_timeout(2, 0);
    client.set_read_timeout(2, 0);
    auto r = client.Get("/ip");
    ASSERT_TRUE(r) << what << ": " << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200) << what;
    EXPECT_EQ(r->body, "127.0.0.1") << what;
  }

  // Kilobytes the server holds in memory now.
  long residentKb() {
    std::ifstream in("/proc/" + std::to_string(proc->pid()) + "/status");
    std::string line;
    // The line reads like "VmRSS:   5120 kB": the label takes 6 characters, and stol skips the
    // blanks and stops at the unit. Without such a line the result is -1.
    while (std::getline(in, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
  }

  // from(1, 0) is 127.0.1.1. The group keeps the tests' addresses apart, and the added 1 makes the
  // last number start at 1.
  static std::string from(int group, int i) { return "127.0." + std::to_string(group) + "." + std::to_string(i + 1); }

  // Declared before `proc`, so it is destroyed after it: the folder outlasts the server that uses
  // it.
  TempDir dir;
  std::unique_ptr<ServicesProcess> proc;
};

TEST_F(HostileClients, SlowHeadersAreCutAtTheDeadlineWith408) {
  // One byte at a time: each byte would restart a time-out of inactivity.
  std::vector<RawClient> slow;
  for (int i = 0; i < 40; ++i) {
    // i / 4 puts 40 clients on ten addresses, four on each, below the share of 8.
    slow.emplace_back(proc->port(), from(1, i / 4));
    ASSERT_TRUE(slow.back().connected());
    slow.back().send("GET /ip HTTP/1.1\r\n");
  }
  // 110 bytes at 50 ms each would take about 5.5 s, far past the deadline of 1 s, so the server
  // has to cut in before the header is complete.
  const std::string header = "X-Slow: " + std::string(100, 'a') + "\r\n";
  auto start = std::chrono::steady_clock::now();
  for (size_t k = 0; k < header.size(); ++k) {
    bool pending = false;
    for (auto& c : slow)
      if (!c.readable()) {
        // Nothing to read means the server has not answered yet, so this client goes on dripping.
        // Once all have something to read, the loop ends early.
        pending = true;
        c.send(header.substr(k, 1));
      }
    if (!pending) break;
    if (k % 5 == 0) expectAnswered("while headers drip");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  auto took = std::chrono::steady_clock::now() - start;
  // 3 s at most: the deadline plus 2 s of slack, and still well short of the 5.5 s the whole
  // header would need. A time-out restarted by each byte would fail here.
  EXPECT_LT(took, std::chrono::milliseconds(kRequestTimeoutMs + 2000));
  for (auto& c : slow) {
    EXPECT_TRUE(c.readToEnd(3000));
    EXPECT_EQ(c.status(), 408) << c.received();
  }
  expectAnswered("after");
  proc->stop();
  // One line for each address's refusals at once: ten addresses, four each.
  std::string log = proc->output();
  for (int i = 0; i < 10; ++i) {
    std::string line = "refused 408 to " + from(1, i) + ": the request's line, headers and body took longer";
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
}

TEST_F(HostileClients, IdleConnectionsAreHeldThenClosed) {
  std::vector<RawClient> idle;
  for (int i = 0; i < 400; ++i) {
    // 400 connections over 50 addresses, 8 on each: exactly the share, so none is turned away for
    // its address.
    idle.emplace_back(proc->port(), from(2, i / kPerAddress));
    ASSERT_TRUE(idle.back().connected()) << i;
  }
  expectAnswered("with 400 idle connections");
  std::this_thread::sleep_for(std::chrono::milliseconds(kRequestTimeoutMs / 2));
  expectAnswered("still");
  // The clients send nothing, so the end of the stream has to come from the server, within 4 s.
  for (auto& c : idle) EXPECT_TRUE(c.readToEnd(kRequestTimeoutMs + 3000));
  expectAnswered("after");
}

TEST_F(HostileClients, OneAddressGetsOnlyItsShareOfConnections) {
  std::vector<RawClient> held;
  // Takes the whole share with 8 connections that stay silent; the next one from this address is
  // the ninth.
  for (int i = 0; i < kPerAddress; ++i) held.emplace_back(proc->port(), "127.0.3.1");
  // Connected is not yet accepted: the server's threads take them a moment later.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawClient extra(proc->port(), "127.0.3.1");
  extra.send("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(extra.readToEnd(3000));
  EXPECT_EQ(extra.status(), 429) << extra.received();
  EXPECT_NE(extra.received().find("Retry-After: 1\r\n"), std::string::npos);
  // The limit belongs to the address: a neighbour is served while the first address is still full.
  RawClient other(proc->port(), "127.0.3.2");
  other.send("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  other.read(3000);
  EXPECT_EQ(other.status(), 200);
  // Once the first ones go, the address may connect again.
  held.clear();
  // Gives the server time to notice the closed sockets and free their places before the address
  // tries again.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawClient again(proc->port(), "127.0.3.1");
  again.send("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  again.read(3000);
  EXPECT_EQ(again.status(), 200) << again.received();
}

TEST_F(HostileClients, KeptAliveClientsShareTheServer) {
  std::atomic<bool> stop{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> greedy;
  for (int i = 0; i < 24; ++i)
    greedy.emplace_back([&, i] {
      // Each asks again the moment it has its answer, on connections kept alive.
      while (!stop) {
        // The server ends a connection after 5 requests, so the inner loop breaks on the first
        // answer that is not a 200 and the outer one reconnects. 24 threads over six addresses
        // make four on each, below the share.
        RawClient c(proc->port(), from(4, i / 4));
        while (!stop) {
          std::string answer = c.exchange("GET /lb/r/pipe HTTP/1.1\r\nHost: x\r\n\r\n", 2000);
          if (answer.rfind("HTTP/1.1 200", 0) != 0) break;
          ++answered;
        }
      }
    });
  for (int i = 0; i < 20; ++i) {
    expectAnswered("among kept-alive clients");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Set before the joins, or the threads would loop for ever. A thread may still be waiting for an
  // answer, up to 2 s, before it sees the flag.
  stop = true;
  for (auto& t : greedy) t.join();
  // The greedy clients must get work done too. With 5 requests to a connection, more than 100
  // answers take over 20 connections, so reconnecting is covered as well.
  EXPECT_GT(answered.load(), 100);
}

TEST_F(HostileClients, AConnectionEndsAfterItsShareOfRequests) {
  RawClient c(proc->port());
  for (int i = 1; i <= kMaxRequests; ++i) {
    ASSERT_TRUE(c.send("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n")) << i;
    // Replies pile up in one buffer, and the previous one ends in the same address. Only bytes
    // beyond this mark may count as the new reply.
    size_t before = c.received().size();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (c.received().size() - before < 9 || c.received().compare(c.received().size() - 9, 9, "127.0.0.1") != 0) {
      if (c.ended() || std::chrono::steady_clock::now() > until) break;
      c.read(100);
    }
    EXPECT_EQ(c.received().compare(c.received().size() - 9, 9, "127.0.0.1"), 0) << i;
  }
  EXPECT_TRUE(c.readToEnd(3000));
  // The server must announce the close in a header, not just drop the connection, so that a client
  // knows not to send a sixth request.
  EXPECT_NE(c.received().rfind("Connection: close\r\n"), std::string::npos);
}

TEST_F(HostileClients, HugeRequestsAreRefusedAndLeaveNothingBehind) {
  // Taken before the first refusal, as the base for the growth checked at the end.
  long before = residentKb();
  // Each refusal answers its status and says why in one line of the log.
  struct Case {
    const char* what;
    // Goes between the Host line and the blank line. For the long header that makes 18 + 9 + 20010
    // + 2 = 20039 bytes, the number in its log text.
    std::string head;
    int status;
    const char* log;
  } cases[] = {
      {"many headers",
       [] {
         std::string h;
         // 200 of these and the Host line give the 201 headers in the log text.
         for (int i = 0; i < 200; ++i) h += "X-" + std::to_string(i) + ": y\r\n";
         return h;
       }(),
       431, "refused 431 to 127.0.8.1: 201 headers, more than 100"},
      {"one long header", "X-Long: " + std::string(20000, 'a') + "\r\n", 431,
       "refused 431 to 127.0.8.2: 20039 bytes of headers, more than 16384"},
      {"a large body", "Content-Length: 1000000\r\n", 413,
       "refused 413 to 127.0.8.3: a body of 1000000 bytes, more than 65536"},
      {"a bad length", "Content-Length: 12abc\r\n", 400, "refused 400: "},
      // Framings a front and this server could read differently, so that
      // the bytes after one request would be a second one to only one of them.
      {"two lengths", "Content-Length: 0\r\nContent-Length: 5\r\n", 400,
       "refused 400 to 127.0.8.5: two Content-Length headers"},
      {"two equal lengths", "Content-Length: 0\r\ncontent-length: 0\r\n", 400,
       "refused 400 to 127.0.8.6: two Content-Length headers"},
      {"a length and a coding", "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", 400,
       "refused 400 to 127.0.8.7: Content-Length with Transfer-Encoding"},
      {"a path past the server's memory", "", 414, "refused 414: "},
      {"an unknown version", "", 505, "refused 505: "},
  };
  int n = 0;
  for (auto& c : cases) {
    RawClient client(proc->port(), "127.0.8." + std::to_string(++n));
    std::string line = "GET /ip HTTP/1.1\r\n";
    // These two cases are about the request line itself, so they replace it and leave `head`
    // empty.
    if (c.status == 414) line = "GET /" + std::string(40000, 'p') + " HTTP/1.1\r\n";
    if (c.status == 505) line = "GET /ip HTTP/2.7\r\n";
    client.send(line + "Host: x\r\n" + c.head + "\r\n");
    EXPECT_TRUE(client.readToEnd(3000)) << c.what;
    EXPECT_EQ(client.status(), c.status) << c.what << ": " << client.received();
  }
  {
    // Two million headers, sent as fast as the server takes them.
    RawClient flood(proc->port());
    flood.send("GET /ip HTTP/1.1\r\nHost: x\r\n");
    std::string block;
    // A block is 1000 headers of 8 bytes, 8000 bytes in one send. No blank line follows, so the
    // headers never end and the server has to refuse before it has them all; a failed send stops
    // the loop.
    for (int i = 0; i < 1000; ++i) block += "X-F: y\r\n";
    for (int i = 0; i < 2000 && flood.send(block); ++i) {
    }
    flood.read(3000);
    EXPECT_EQ(flood.status(), 431) << flood.received();
  }
  {
    RawClient chunked(proc->port());
    std::string body = "GET /ip HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n";
    // Chunk sizes are hexadecimal: 4000 is 16384 bytes. Eight chunks make 131072, twice the limit
    // of 65536, and with no Content-Length the excess shows only as the body arrives.
    std::string chunk = "4000\r\n" + std::string(0x4000, 'b') + "\r\n";
    for (int i = 0; i < 8; ++i) body += chunk;
    chunked.send(body + "0\r\n\r\n");
    chunked.readToEnd(3000);
    EXPECT_EQ(chunked.status(), 413) << chunked.received();
  }
  expectAnswered("after the huge requests");
  // residentKb counts in kilobytes, so this allows 32 MB of growth. It has to be read before the
  // stop, while the process still has its /proc entry.
  EXPECT_LT(residentKb() - before, 32 * 1024);
  proc->stop();
  std::string log = proc->output();
  // The line of each; the library's own refusals (no address) say why in its words.
  auto lineOf = [&](const std::string& start) {
    // Returns the line from the match to its end, or an empty string when there is no match.
    size_t at = log.find(start);
    return at == std::string::npos ? std::string() : log.substr(at, log.find('\n', at) - at);
  };
  for (auto& c : cases) {
    std::string line = lineOf(c.log);
    EXPECT_FALSE(line.empty()) << c.what << "\n" << log;
    if (std::string(c.log).find(" to ") == std::string::npos) {
      EXPECT_NE(line.find("(the request could not be read)"), std::string::npos) << c.what << ": " << line;
    }
  }
  // The colon right after the status keeps this from matching the two earlier 431 cases, whose
  // lines go on with an address.
  EXPECT_NE(lineOf("refused 431: ").find("(the request could not be read)"), std::string::npos)
      << "the flood of headers\n"
      << log;
  // The address tells this line from the 413 of the large body, which came from 127.0.8.3. The
  // byte count is left open.
  EXPECT_NE(log.find("refused 413 to 127.0.0.1: a body of "), std::string::npos) << "the chunked body\n" << log;
}

TEST(HostileClientsAtCapacity, ConnectionsPastTheCapGet503UntilSomeClose) {
  TempDir dir;
  auto config = dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\n");
  // Needs a server of its own, because the fixture does not set --max-connections.
  ServicesProcess proc(
      {"--data-dir", (dir.path() / "data").string(), "--config", config.string(), "--max-connections", "16"});
  ASSERT_FALSE(proc.url().empty()) << proc.output();
  std::vector<RawClient> held;
  // 16 connections from 16 addresses fill the cap with one each, so the limit per address plays no
  // part.
  for (int i = 0; i < 16; ++i) held.emplace_back(proc.port(), "127.0.5." + std::to_string(i + 1));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // The seventeenth comes from an unused address, so its refusal is about the whole server: 503,
  // where an address over its share gets 429.
  RawClient extra(proc.port(), "127.0.6.1");
  extra.send("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  ASSERT_TRUE(extra.readToEnd(3000));
  EXPECT_EQ(extra.status(), 503) << extra.received();
  // Frees all 16 places; the same address that was refused must then be served on a new
  // connection.
  held.clear();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  RawClient later(proc.port(), "127.0.6.1");
  later.send("GET /ip HTTP/1.1\r\nHost: x\r\n\r\n");
  later.read(3000);
  EXPECT_EQ(later.status(), 200) << later.received();
}

}  // namespace
