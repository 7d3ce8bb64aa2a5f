// The platform web client against real HTTP peers on 127.0.0.1.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/net/PlainWeb.h"
#include "engine/net/Web.h"
#include "engine/runtime/Runtime.h"
#include "support/HttpPeer.h"

using namespace std::chrono_literals;
using testing_support::HttpPeer;
using testing_support::pollUntilDone;

namespace {

// Small bounds keep the tests quick: 400 ms ends well before the 1500 ms of /stall, and 64 KB is
// less than /huge, /huge-chunked and both long row lists send.
engine::WebLimits shortLimits() {
  engine::WebLimits l;
  l.connectTimeoutMs = 1000;
  l.totalTimeoutMs = 400;
  l.maxReplyBytes = 64 * 1024;
  return l;
}

// A TCP peer that is not HTTP: it accepts, writes the given bytes and closes.
class RawPeer {
 public:
  // The socket is bound and listening before the thread starts, so a client that connects before
  // accept() runs waits in the queue and is not refused.
  explicit RawPeer(std::string reply) : reply_(std::move(reply)) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is zero, so the system picks a free one; getsockname() then reads
    // back which one it was.
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    listen(fd_, 4);
    thread_ = std::thread([this] {
      // One connection is served per peer, so a test needs a new RawPeer for each request.
      // accept() fails when the destructor shuts the socket down before a client came, and the
      // thread then ends.
      int c = accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      // The request is read before the reply goes out, because closing a socket with unread input
      // can reset the connection and lose the reply.
      char buf[4096];
      (void)!read(c, buf, sizeof buf);  // the request
      (void)!write(c, reply_.data(), reply_.size());
      // Closing marks the end of the stream, which ends a reply without a length and cuts short
      // one that promised more.
      close(c);
    });
  }
  // The shutdown wakes a thread still blocked in accept(), so the join cannot hang. The join is
  // required: destroying a joinable std::thread terminates the program.
  ~RawPeer() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

 private:
  // Read by the thread, which the destructor joins before the members go away.
  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Gives each test a fresh HTTP peer with one route per behaviour and a client with short limits.
// The client is declared after the peer and so destroyed first, which closes its kept connections
// before the peer goes down.
class WebClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = peer.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) { res.set_content("hi there", "text/plain"); });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such thing", "text/plain");
    });
    s.Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    s.Get("/odd", [](const httplib::Request&, httplib::Response& res) { res.status = 499; });
    // Takes the request and answers only after 1500 ms, long after the client's 400 ms have run
    // out.
    s.Get("/stall", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(1500ms);
      res.set_content("late", "text/plain");
    });
    // 204800 bytes with the length announced in the header, so the client can refuse it before
    // reading the body.
    s.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(200 * 1024, 'x'), "text/plain");
    });
    // 64 blocks of 16 KB make 1 MB with no length announced, so the limit has to be applied while
    // the body arrives. A failed write means the client has gone, and the provider stops.
    s.Get("/huge-chunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        std::string block(16 * 1024, 'y');
        for (int i = 0; i < 64; ++i)
          if (!sink.write(block.data(), block.size())) return false;
        sink.done();
        return true;
      });
    });
    // Two million rows of a list, sent as they are made.
    s.Get("/rows", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        for (int i = 0; i < 2000000; i += 1000) {
          std::string block;
          for (int j = i; j < i + 1000; ++j) block += "Country " + std::to_string(j) + "|" + std::to_string(j) + "\n";
          if (!sink.write(block.data(), block.size())) return false;
        }
        sink.done();
        return true;
      });
    });
    s.Get("/rows-whole", [](const httplib::Request&, httplib::Response& res) {
      // Built on the first request and kept for later ones, since the local is static.
      static const std::string rows = [] {
        std::string text;
        for (int i = 0; i < 20000; ++i) text += "Country " + std::to_string(i) + "|" + std::to_string(i) + "\n";
        return text;
      }();
      res.set_content(rows, "text/plain");  // its length announced: over 300 KB, past the limit
    });
    s.Get("/three",
          [](const httplib::Request&, httplib::Response& res) { res.set_content("a|1\nb|2\nc|3", "text/plain"); });
    // Records the target as it came over the wire and answers with the decoded path, so a test can
    // compare both forms.
    s.Get(R"(/echo/.*)", [this](const httplib::Request& req, httplib::Response& res) {
      lastTarget = req.target;
      res.set_content(req.path, "text/plain");
    });
    // Sends received headers back, one as a header and two in the body around a bar. A header that
    // did not arrive reads as empty, so its place in the body stays blank.
    s.Get("/headers", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Idempotency-Key", req.get_header_value("Idempotency-Key"));
      res.set_content(req.get_header_value("Leaderboard-Base") + "|" + req.get_header_value("X-Bad"), "text/plain");
    });
    // Redirects, and the client port a request came from.
    s.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("hello"); });
    // Goes to another host name on the same peer and lands on /moved, which redirects once more,
    // so one fetch covers an absolute and a relative hop.
    s.Get("/moved-far", [this](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("http://localhost:" + std::to_string(peer.port()) + "/moved", 307);
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    // Changes the scheme to https on a port that refuses connections, so the request must leave
    // the plain client and then fail.
    s.Get("/to-tls", [](const httplib::Request&, httplib::Response& res) {
      res.set_redirect("https://127.0.0.1:" + std::to_string(testing_support::refusingPort()) + "/x");
    });
    // The client's own port names the connection: two requests with the same answer came over the
    // same one.
    s.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(std::to_string(req.remote_port), "text/plain");
    });
    peer.start();
    web = engine::makeCurlWeb(shortLimits());
  }

  // Starts a GET and polls until it is done. It uses EXPECT because ASSERT cannot be used in a
  // function that returns a value, so after a failure the caller still receives the request.
  std::shared_ptr<engine::WebRequest> fetch(const std::string& url) {
    auto r = web->get(url);
    EXPECT_TRUE(pollUntilDone(*web, r)) << url;
    return r;
  }

  HttpPeer peer;
  std::unique_ptr<engine::WebClient> web;
  // Written by the /echo handler on the peer's side, so read it only after that request is done.
  std::string lastTarget;
};

TEST_F(WebClientTest, AnsweredRequestCarriesBodyAndStatus) {
  auto r = fetch(peer.url("/hello"));
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "hi there");
  EXPECT_TRUE(r->sent);
}

// Covers both directions of the header path, together with a value that tries to carry a second
// header behind a line break.
TEST_F(WebClientTest, RequestHeadersGoOutAndReplyHeadersComeBack) {
  auto r = web->get(peer.url("/headers"), {},
                    {{"Leaderboard-Base", "100"}, {"Idempotency-Key", "k-1"}, {"X-Bad", "a\r\nX-Injected: 1"}});
  ASSERT_TRUE(pollUntilDone(*web, r));
  ASSERT_TRUE(r->succeeded()) << r->error;
  EXPECT_EQ(r->body, "100|");  // a value holding a line break is not sent
  // Reply headers are found whatever their letter case, and a name that is not there gives an
  // empty string.
  EXPECT_EQ(r->replyHeader("idempotency-key"), "k-1");
  EXPECT_EQ(r->replyHeader("Nothing-Like-It"), "");
}

// The error text is the number and its standard phrase. 499 has no phrase here, so the number
// stands alone.
TEST_F(WebClientTest, ErrorStatusesFailWithNumberAndPhrase) {
  struct Case {
    const char* path;
    long status;
    const char* error;
  } cases[] = {{"/missing", 404, "404 Not Found"}, {"/broken", 500, "500 Internal Server Error"}, {"/odd", 499, "499"}};
  for (auto& c : cases) {
    auto r = fetch(peer.url(c.path));
    EXPECT_FALSE(r->succeeded()) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path;
    EXPECT_EQ(r->error, c.error) << c.path;
    EXPECT_TRUE(r->sent) << c.path;
  }
  // The body is kept even when the status makes the request fail.
  EXPECT_EQ(fetch(peer.url("/missing"))->body, "no such thing");
}

// With no connection there is no status, and sent stays false, which tells a caller that the peer
// cannot have acted on the request.
TEST_F(WebClientTest, RefusedConnectionFailsAndWasNotSent) {
  auto r = fetch("http://127.0.0.1:" + std::to_string(testing_support::refusingPort()) + "/x");
  EXPECT_FALSE(r->succeeded());
  EXPECT_FALSE(r->error.empty());
  EXPECT_EQ(r->status, 0);
  EXPECT_FALSE(r->sent);
}

// Polls by hand and not through the helper, because the length of each poll() call is part of what
// is tested.
TEST_F(WebClientTest, StalledPeerEndsAtTheTimeOutAndPollingNeverWaits) {
  auto start = std::chrono::steady_clock::now();
  auto r = web->get(peer.url("/stall"));
  auto worstPoll = 0ms;
  // The 5 s bound ends the loop if the time-out never comes; the ASSERT below then fails.
  while (!r->done && std::chrono::steady_clock::now() - start < 5s) {
    auto t0 = std::chrono::steady_clock::now();
    web->poll();
    worstPoll = std::max(worstPoll,
                         std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0));
    std::this_thread::sleep_for(1ms);
  }
  auto took = std::chrono::steady_clock::now() - start;
  ASSERT_TRUE(r->done);
  EXPECT_FALSE(r->succeeded());
  // The first letter is left out so that both "Timed out" and "timed out" match.
  EXPECT_NE(r->error.find("imed out"), std::string::npos) << r->error;
  EXPECT_TRUE(r->sent);  // the peer had the request: an add may have counted
  // Less than the 1500 ms the peer sleeps, so the end came from the client's 400 ms limit and not
  // from the late reply.
  EXPECT_LT(took, 1200ms);
  EXPECT_LT(worstPoll, 50ms);
}

// Runs the same limit over a reply with an announced length and one without. Both give the same
// error, and the body never holds more than the limit.
TEST_F(WebClientTest, OversizedRepliesAreCutOff) {
  for (const char* path : {"/huge", "/huge-chunked"}) {
    auto r = fetch(peer.url(path));
    EXPECT_FALSE(r->succeeded()) << path;
    EXPECT_EQ(r->error, "Reply larger than 65536 bytes") << path;
    EXPECT_LE(r->body.size(), 64u * 1024u) << path;
  }
}

TEST_F(WebClientTest, ARequestsOwnBoundCutsItsReplyShorterThanTheClients) {
  // The first number bounds the bytes and the second the lines; zero lines sets no line bound.
  auto r = web->get(peer.url("/huge"), engine::ReplyLimit{1000, 0});
  ASSERT_TRUE(pollUntilDone(*web, r));
  EXPECT_FALSE(r->succeeded());
  EXPECT_EQ(r->error, "Reply larger than 1000 bytes");
  EXPECT_LE(r->body.size(), 1000u);
  // Never more than the client's own limit, whatever a request asks.
  r = web->get(peer.url("/huge"), engine::ReplyLimit{1u << 30, 0});
  ASSERT_TRUE(pollUntilDone(*web, r));
  EXPECT_EQ(r->error, "Reply larger than 65536 bytes");
}

// Reaching the line count ends the request as a success, even when the whole reply would break the
// byte limit. The body stops right after the last line asked for.
TEST_F(WebClientTest, AReplyOfLinesEndsOnceTheLinesAskedForHaveCome) {
  struct Case {
    const char* path;
    size_t lines;
    std::string body;
  } cases[] = {
      {"/rows", 10, ""},                // filled in below: the first ten rows of 2 million (past the 64 KB limit)
      {"/rows-whole", 10, ""},          // the same, its length announced
      {"/three", 10, "a|1\nb|2\nc|3"},  // fewer lines than asked: the whole reply
      {"/three", 2, "a|1\nb|2\n"},
  };
  // Ten rows such as "Country 0|0" with their line breaks are 120 bytes, far below the limit that
  // the full lists exceed.
  for (int i = 0; i < 10; ++i) cases[0].body += "Country " + std::to_string(i) + "|" + std::to_string(i) + "\n";
  cases[1].body = cases[0].body;
  for (auto& c : cases) {
    // Zero bytes means the request sets no byte bound of its own, so the client's limit remains.
    auto r = web->get(peer.url(c.path), engine::ReplyLimit{0, c.lines});
    ASSERT_TRUE(pollUntilDone(*web, r));
    EXPECT_TRUE(r->succeeded()) << c.path << ": " << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, c.body) << c.path;
  }
}

TEST_F(WebClientTest, GarbageAndHalfRepliesFail) {
  // The text begins with a zero byte, so the string below is built from its size, less the
  // terminator. Built from the pointer alone it would be empty.
  static const char garbage[] = "\x00\xff\x13\x37 not http at all\r\n\r\n";
  const std::string replies[] = {
      std::string(garbage, sizeof garbage - 1),
      "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b",
      "",
  };
  for (auto& reply : replies) {
    // A new peer for each reply, since a RawPeer serves one connection.
    RawPeer raw(reply);
    auto r = fetch(raw.url());
    EXPECT_FALSE(r->succeeded()) << reply;
    EXPECT_FALSE(r->error.empty());
  }
}

// Replies read strictly: each either parsed as HTTP/1.1 frames it, or a
// clear error, never a crash or a request left hanging.
TEST_F(WebClientTest, RepliesAreFramedOrRefusedClearly) {
  // A single header line of about 40000 bytes, used to run past the client's bound on headers.
  const std::string longHeader = "X-Long: " + std::string(40000, 'a') + "\r\n";
  // Accepted framings come first: by length, by chunks, by the end of the connection, after a 100
  // Continue, with bare line feeds, without a body, and with the same length given twice. Refused
  // are lengths that are negative, malformed, contradictory or too big for 64 bits, and a length
  // given together with chunks. In the length case that breaks off, 100 bytes are promised and 10
  // arrive, hence "90 bytes remaining".
  struct Case {
    // Chunk sizes are hexadecimal: "10" promises 16 bytes, of which 3 come. Nine f digits are a
    // valid size of about 68.7 billion and fail on the reply limit, while sixteen are refused as a
    // chunk size. In the accepted case the extension after "5" and the trailing X-Tail header
    // leave no trace in the body.
    std::string reply;
    const char* body;   // nullptr: the request fails
    const char* error;  // a piece of the error text when it fails
  } cases[] = {
      {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", "hello", ""},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n world\r\n0\r\nX-Tail: 1\r\n\r\n",
       "hello world", ""},
      {"HTTP/1.0 200 OK\r\n\r\nread until the end", "read until the end", ""},
      {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok", "ok", ""},
      {"HTTP/1.1 200 OK\nContent-Length: 2\n\nok", "ok", ""},
      {"HTTP/1.1 204 No Content\r\n\r\n", "", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok", "ok", ""},
      {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\nok", nullptr, "Content-Length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2x\r\n\r\nok", nullptr, "Content-Length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nok", nullptr, "Content-Length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nok", nullptr, "Content-Length"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nok\r\n0\r\n\r\n", nullptr,
       "length and chunks"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nok", nullptr, "Transfer-Encoding"},
      {"HTTP/1.1 200 OK\r\n" + longHeader + "\r\nok", nullptr, "headers larger"},
      {"HTTP/1.1 200 OK\r\nContent-", nullptr, "cut off"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", nullptr, "transfer closed"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n", nullptr, "chunk"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXX0\r\n\r\n", nullptr, "chunk"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nffffffffffffffff\r\nabc", nullptr, "chunk"},
      {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nfffffffff\r\nabc", nullptr, "larger than 65536"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\nabc", nullptr, "larger than 65536"},
      {"HTTP/1.1 2000 OK\r\n\r\n", nullptr, "not HTTP"},
      {"HTTP/2 200\r\n\r\n", nullptr, "not HTTP"},
      {"HTTP/1.1 200 OK\r\nno colon here\r\n\r\n", nullptr, "header line"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly ten b", nullptr, "90 bytes remaining"},
      {"", nullptr, "Empty reply"},
  };
  for (auto& c : cases) {
    RawPeer raw(c.reply);
    auto r = fetch(raw.url());
    // Keeps failure messages short; one of the replies is over 40000 bytes long.
    std::string shown = c.reply.substr(0, 80);
    if (c.body) {
      EXPECT_TRUE(r->succeeded()) << shown << ": " << r->error;
      EXPECT_EQ(r->body, c.body) << shown;
    } else {
      EXPECT_FALSE(r->succeeded()) << shown;
      EXPECT_NE(r->error.find(c.error), std::string::npos) << shown << ": " << r->error;
    }
  }
}

// Kept connections, names looked up, redirects followed (relative, to a
// limit) the way the players' services send them.
TEST_F(WebClientTest, ConnectionsAreKeptNamesResolvedAndRedirectsFollowed) {
  // The port seen by the peer is the mark of this connection. If the client opened a new one for a
  // later request, the number would differ.
  std::string first = fetch(peer.url("/port"))->body;
  EXPECT_FALSE(first.empty());
  for (int i = 0; i < 2; ++i) EXPECT_EQ(fetch(peer.url("/port"))->body, first);  // one connection, kept

  // /moved takes one redirect, /moved-far two, and /loop never ends and so meets the limit of
  // five. The ".invalid" name is reserved and never resolves, so that case needs no network.
  struct Case {
    std::string url;
    const char* body;   // nullptr: fails
    const char* error;  // a piece of the error text
  } cases[] = {
      {"http://localhost:" + std::to_string(peer.port()) + "/hello", "hi there", ""},
      {peer.url("/moved"), "hi there", ""},
      {peer.url("/moved-far"), "hi there", ""},
      {peer.url("/loop"), nullptr, "Maximum (5) redirects"},
      {peer.url("/to-tls"), nullptr, ""},  // handed to the TLS client, which finds nobody there
      {"http://no-such-host.invalid/x", nullptr, "resolve"},
  };
  for (auto& c : cases) {
    auto r = fetch(c.url);
    if (c.body) {
      EXPECT_TRUE(r->succeeded()) << c.url << ": " << r->error;
      EXPECT_EQ(r->body, c.body) << c.url;
    } else {
      EXPECT_FALSE(r->succeeded()) << c.url;
      EXPECT_FALSE(r->error.empty()) << c.url;
      // An empty piece is found in any text, so the TLS case is held only to having some error,
      // which the line above checks.
      EXPECT_NE(r->error.find(c.error), std::string::npos) << c.url << ": " << r->error;
    }
  }
}

// An IPv6 peer, reached by its address in brackets (where the machine has
// an IPv6 loopback at all).
TEST(WebClientIpv6, ALoopbackPeerAnswers) {
  // Uses its own server, since this test needs an IPv6 address. The reply is the Host header,
  // which shows how the client wrote the address.
  httplib::Server server;
  server.Get("/v6", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_header_value("Host"), "text/plain");
  });
  // Binding comes before the thread starts, so the port is known here and a machine without IPv6
  // can skip while there is no thread to join.
  int port = server.bind_to_any_port("::1");
  if (port <= 0) GTEST_SKIP() << "no IPv6 loopback here";
  std::thread serving([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(1ms);
  auto web = engine::makeCurlWeb(shortLimits());
  auto r = web->get("http://[::1]:" + std::to_string(port) + "/v6");
  // EXPECT and not ASSERT: an early return would leave the serving thread unjoined and terminate
  // the program.
  EXPECT_TRUE(pollUntilDone(*web, r));
  EXPECT_TRUE(r->succeeded()) << r->error;
  // The brackets must stay in the Host header, or the address could not be told apart from the
  // port.
  EXPECT_EQ(r->body, "[::1]:" + std::to_string(port));
  web.reset();  // its kept connection closed, so the server stops at once
  server.stop();
  serving.join();
}

// Checks how a plain URL is split and how a Location value is turned into a full URL, without any
// network.
TEST(PlainUrls, PartsAndRedirectTargets) {
  // The fragment is dropped, a missing port becomes 80 and is left out of the Host header, and a
  // missing path becomes "/", so "?q" gives "/?q". Refused are user names, ports outside 1 to
  // 65535 or with other characters, an unclosed bracket, an empty host and https.
  struct Case {
    const char* url;
    const char* host;  // nullptr: refused
    int port;
    const char* hostHeader;
    const char* target;
  } cases[] = {
      {"http://127.0.0.1:8080/lb/x?y=1#frag", "127.0.0.1", 8080, "127.0.0.1:8080", "/lb/x?y=1"},
      {"HTTP://Example.org", "Example.org", 80, "Example.org", "/"},
      {"http://[::1]:9/ip", "::1", 9, "[::1]:9", "/ip"},
      {"http://host?q", "host", 80, "host", "/?q"},
      {"http://user@host/", nullptr, 0, "", ""},
      {"http://host:0/", nullptr, 0, "", ""},
      {"http://host:65536/", nullptr, 0, "", ""},
      {"http://host:8x/", nullptr, 0, "", ""},
      {"http://[::1/", nullptr, 0, "", ""},
      {"http:///path", nullptr, 0, "", ""},
      {"https://host/", nullptr, 0, "", ""},
  };
  for (auto& c : cases) {
    auto u = engine::parsePlainUrl(c.url);
    // Must stop the test on a mismatch, since the lines below read the parsed value.
    ASSERT_EQ(u.has_value(), c.host != nullptr) << c.url;
    if (!u) continue;
    EXPECT_EQ(u->host, c.host) << c.url;
    EXPECT_EQ(u->port, c.port) << c.url;
    EXPECT_EQ(u->hostHeader, c.hostHeader) << c.url;
    EXPECT_EQ(u->target, c.target) << c.url;
  }
  struct Redirect {
    const char* location;
    const char* to;
  } redirects[] = {
      {"/b", "http://h:1/b"},       {"c?d", "http://h:1/a/c?d"},  {"//other/x", "http://other/x"},
      {"https://t/", "https://t/"}, {" http://u/ ", "http://u/"},
  };
  for (auto& r : redirects) EXPECT_EQ(engine::resolveLocation("http://h:1/a/b?q", r.location), r.to) << r.location;
}

TEST_F(WebClientTest, CharactersAUrlCannotHoldAreEncoded) {
  // The accented letter is the two UTF-8 bytes c3 b4, and each is escaped on its own. The
  // apostrophe may stand in a URL and stays as it is.
  auto r = fetch(peer.url("/echo/C\xc3\xb4te d'Ivoire|{x}"));
  ASSERT_TRUE(r->succeeded()) << r->error;
  EXPECT_EQ(lastTarget, "/echo/C%C3%B4te%20d'Ivoire%7C%7Bx%7D");
  // The peer decodes the escapes back to the text that was passed in, so nothing was lost on the
  // way.
  EXPECT_EQ(r->body, "/echo/C\xc3\xb4te d'Ivoire|{x}");
  // Escapes already present pass through untouched.
  fetch(peer.url("/echo/United+States%2f"));
  EXPECT_EQ(lastTarget, "/echo/United+States%2f");
}

// A refused scheme still returns a request that finishes with a failure, so callers need no
// separate path. The empty body shows that the local file was not read.
TEST(WebClientRefusals, OnlyHttpAndHttpsAreFetched) {
  auto web = engine::makeCurlWeb(shortLimits());
  auto r = web->get("file:///etc/hostname");
  ASSERT_TRUE(pollUntilDone(*web, r));
  EXPECT_FALSE(r->succeeded());
  EXPECT_TRUE(r->body.empty());
}

// A routine that waits on a request resumes in the frame it completes in.
class Fetcher : public engine::Component {
 public:
  // The url must be set before start() runs; the tests do so in the scene builder, right after
  // adding the component.
  POPIT_COMPONENT(Fetcher)
  std::string url;
  std::string got;
  bool finished = false;
  void start() override { startRoutine(run()); }
  engine::Routine run() {
    // The local shared pointer keeps the request alive in the routine's frame while it is
    // suspended.
    auto r = engine().web().get(url);
    co_await engine::WebWait(r);
    got = r->body;
    finished = true;
  }
};

// Uses its own Runtime with its own client, so the request advances through the engine's frames
// and not through the fixture's polling.
TEST_F(WebClientTest, RoutinesAwaitRequestsAcrossFrames) {
  engine::Runtime e;
  e.setWeb(engine::makeCurlWeb(shortLimits()));
  e.registerScene("S", [&](engine::Scene& s) { s.addRoot("F").add<Fetcher>().url = peer.url("/hello"); });
  e.openScene("S");
  auto* f = e.find("F")->get<Fetcher>();
  ASSERT_TRUE(testing_support::frameUntil(e, [&] { return f->finished; }));
  EXPECT_EQ(f->got, "hi there");
}

TEST_F(WebClientTest, ARoutineEndedWhileWaitingLeavesTheClientSound) {
  engine::Runtime e;
  e.setWeb(engine::makeCurlWeb(shortLimits()));
  e.registerScene("S", [&](engine::Scene& s) { s.addRoot("F").add<Fetcher>().url = peer.url("/stall"); });
  e.openScene("S");
  // One frame lets start() run and the request go out before the object is switched off.
  e.frame(0.01f);
  auto* obj = e.find("F");
  auto* f = obj->get<Fetcher>();
  // Ends the routine while it waits on /stall, so the request must complete with nobody left to
  // resume.
  obj->setActive(false);
  // 60 rounds of 10 ms are at least 600 ms, past the 400 ms limit, so the request times out inside
  // this loop.
  for (int i = 0; i < 60; ++i) {
    e.frame(0.01f);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_FALSE(f->finished);
}

// The form style of escaping: a space becomes "+", the hex digits are lower case, and each byte of
// a UTF-8 letter is escaped separately. Letters, digits and -_.~*() pass through.
TEST(UrlEscaping, LeaderboardNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"United States", "United+States"},
      {"C\xc3\xb4te d'Ivoire", "C%c3%b4te+d%27Ivoire"},
      {"@&;:<>=?\"'/\\!#%+$,{}|^[]`", "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60"},
      {"a\nb\x7f\x1f", "a%0ab%7f%1f"},
      {"Az09-_.~*()", "Az09-_.~*()"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(engine::escapeURL(c.in), c.out) << c.in;
}

// The path style differs: a space is %20 and the hex digits are upper case. A slash is escaped, so
// a name stays one segment. "." and ".." standing alone are escaped too, since URL handling would
// otherwise resolve them as path steps; dots inside a longer name stay.
TEST(UrlEscaping, PathSegments) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"United States", "United%20States"},
      {"St. Lucia", "St.%20Lucia"},
      {"../../admin", "..%2F..%2Fadmin"},
      {"..", "%2E%2E"},
      {".", "%2E"},
      {"a?b#c", "a%3Fb%23c"},
      {"C\xc3\xb4te", "C%C3%B4te"},
      {"", ""},
  };
  for (auto& c : cases) EXPECT_EQ(engine::escapePathSegment(c.in), c.out) << c.in;
}

}  // namespace
