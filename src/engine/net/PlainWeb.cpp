// The game's own client for plain http:// URLs: HTTP/1.1 GET over
// non-blocking sockets, moved along by poll() and never waiting in it.
//
// The game's local services and any plain-HTTP peer are reached without
// libcurl, so a run that only talks to them never loads curl and its TLS
// chain. Replies are read strictly: a bad status line, a bad or conflicting
// length, headers past their bound or a reply cut short end the request
// with a clear error.
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "engine/net/PlainWeb.h"

namespace engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxHeaderBytes = 32 * 1024;  // a reply's status line and headers together
// Bounds the line that gives a chunk's size, extensions included, and an unfinished trailer line,
// so that a peer which never ends the line cannot make in_ grow without limit.
constexpr size_t kMaxChunkLine = 1024;
// Counted over one transfer: five redirects are followed, and a sixth fails the request.
constexpr int kMaxRedirects = 5;

// The steady clock does not jump when the system time is set, so the timeouts measured with this
// stay true.
long msSince(Clock::time_point t) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

// ASCII only and independent of the locale, so bytes of UTF-8 text pass through unchanged.
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && sameText(text.substr(0, prefix.size()), prefix);
}

// A decimal number of digits only, no larger than `limit`.
std::optional<uint64_t> parseDecimal(std::string_view s, uint64_t limit) {
  // Nineteen digits make at most 9999999999999999999, which fits in 64 bits, so the loop cannot
  // overflow and `limit` needs checking only once, at the end.
  if (s.empty() || s.size() > 19) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + uint64_t(c - '0');
  }
  if (v > limit) return std::nullopt;
  return v;
}

// Digits in either case, with no sign and no "0x". Fifteen digits are 60 bits, so the sum cannot
// overflow; "1F" gives 1 * 16 + 15 = 31.
std::optional<uint64_t> parseHex(std::string_view s) {
  if (s.empty() || s.size() > 15) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    int d = c >= '0' && c <= '9' ? c - '0' : lower(c) >= 'a' && lower(c) <= 'f' ? lower(c) - 'a' + 10 : -1;
    if (d < 0) return std::nullopt;
    v = v * 16 + uint64_t(d);
  }
  return v;
}

// Returns a view into the caller's text, so the result lives only as long as that text does.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<PlainUrl> parsePlainUrl(std::string_view url) {
  if (!startsWithNoCase(url, "http://")) return std::nullopt;
  std::string_view rest = url.substr(7);
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view target = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  // The fragment is for the client alone and is not part of a request, so it is cut before the
  // target is built.
  if (size_t hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  // Only the authority is searched for '@'; one in the path or query is fine.
  if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
  PlainUrl u;
  std::string_view portText;
  if (authority.front() == '[') {
    size_t close = authority.find(']');
    // close < 2 refuses empty brackets: in "[]" the ']' is at index 1. For "[::1]:8080" close is 4
    // and the host becomes "::1".
    if (close == std::string_view::npos || close < 2) return std::nullopt;
    u.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      portText = after.substr(1);
    }
    u.hostHeader = "[" + u.host + "]";
  } else {
    // The first colon splits host from port, so an IPv6 address without brackets leaves more
    // colons in portText, and parseDecimal refuses it.
    size_t colon = authority.find(':');
    u.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) portText = authority.substr(colon + 1);
    if (u.host.empty() || u.host.find_first_of(" \t") != std::string::npos) return std::nullopt;
    u.hostHeader = u.host;
  }
  u.port = 80;
  // A colon with nothing after it means the default port, and the Host header then carries no port
  // either.
  if (!portText.empty()) {
    auto p = parseDecimal(portText, 65535);
    if (!p || *p == 0) return std::nullopt;
    u.port = static_cast<int>(*p);
    u.hostHeader += ":" + std::string(portText);
  }
  // A request target has to begin with a slash, so a URL with only a query gets one put before it.
  u.target = target.empty() ? "/" : (target.front() == '?' ? "/" + std::string(target) : std::string(target));
  return u;
}

// Where a redirect's Location points, from the URL it came from.
std::string resolveLocation(const std::string& base, std::string_view location) {
  location = trim(location);
  if (startsWithNoCase(location, "http://") || startsWithNoCase(location, "https://")) return std::string(location);
  if (location.find("://") != std::string_view::npos) return std::string(location);  // refused by the caller
  auto u = parsePlainUrl(base);
  if (!u) return std::string(location);
  // "//host/path" keeps the scheme and names a new host. This test must come before the one for a
  // single '/', which would match it too and put the old host in front.
  if (location.substr(0, 2) == "//") return "http:" + std::string(location);
  std::string origin = "http://" + u->hostHeader;
  if (!location.empty() && location.front() == '/') return origin + std::string(location);
  std::string path = u->target.substr(0, u->target.find('?'));
  return origin + path.substr(0, path.rfind('/') + 1) + std::string(location);
}

namespace {

// Idle connections kept after a reply whose end was known, by "host:port".
class ConnectionPool {
 public:
  ~ConnectionPool() {
    for (auto& [key, fds] : idle_)
      for (int fd : fds) ::close(fd);
  }
  // Takes ownership of the descriptor: the caller must forget it without closing it.
  void put(const std::string& key, int fd) {
    auto& fds = idle_[key];
    // At most four are kept for each peer. The front is the oldest, since put() adds at the back
    // and take() takes from there.
    if (fds.size() >= 4) {
      ::close(fds.front());
      fds.erase(fds.begin());
    }
    fds.push_back(fd);
  }
  // An idle connection to the peer that is still open and quiet, or -1.
  int take(const std::string& key) {
    auto it = idle_.find(key);
    if (it == idle_.end()) return -1;
    while (!it->second.empty()) {
      int fd = it->second.back();
      it->second.pop_back();
      char c;
      // A peek leaves the stream untouched. Only "would block" means open and quiet: 0 is a close
      // by the peer, and a waiting byte would be read as the start of the next reply.
      ssize_t n = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return fd;
      ::close(fd);  // closed by the peer, or it sent what nobody asked for
    }
    return -1;
  }

 private:
  std::map<std::string, std::vector<int>> idle_;
};

// One GET from start to end, redirects included. step() drives it through Start, Resolving,
// Connecting, Sending and Reading; a numeric host skips Resolving, and a kept connection goes from
// Start directly to Sending. It ends in fail(), in complete(), or with handOffUrl set, and a
// followed redirect or a retry puts it back to Start.
class Transfer {
 public:
  Transfer(std::shared_ptr<WebRequest> r, const WebLimits& limits, const ReplyLimit& limit, WebHeaders headers)
      : request(std::move(r)), limits_(limits), headers_(std::move(headers)) {
    // A request's own limit can lower the client's bound but not raise it; 0 means the client's
    // bound applies.
    maxBytes_ = limit.maxBytes > 0 ? std::min(limit.maxBytes, limits.maxReplyBytes) : limits.maxReplyBytes;
    linesWanted_ = limit.lines;
    // The total timeout runs from here and is not restarted by a redirect or a retry.
    started_ = Clock::now();
    url_ = encodeUrlChars(request->url);
  }
  ~Transfer() { closeSocket(); }

  std::shared_ptr<WebRequest> request;
  // Set when a redirect leads to https://: the transfer ends and that URL is
  // fetched by the client that speaks TLS.
  std::string handOffUrl;

  // Moves the transfer along; true once it has ended (request filled in).
  bool step(ConnectionPool& pool) {
    // Several states may be passed in one call, for example a numeric address that connects at
    // once. The cap limits how many steps one transfer takes before the others get their turn.
    for (int guard = 0; guard < 64 && !ended_; ++guard) {
      if (timedOut()) break;
      State before = state_;
      size_t got = got_;
      switch (state_) {
        case State::Start:
          begin(pool);
          break;
        case State::Resolving:
          awaitResolve();
          break;
        case State::Connecting:
          awaitConnect();
          break;
        case State::Sending:
          sendSome();
          break;
        case State::Reading:
          readSome(pool);
          break;
      }
      // Progress is a new state or new bytes. With neither, another pass would find the same
      // thing, so the rest waits for the next poll().
      if (state_ == before && got_ == got && !ended_) break;  // waiting on the peer
    }
    return ended_;
  }

 private:
  enum class State { Start, Resolving, Connecting, Sending, Reading };
  // How the end of the body is found: by counting remaining_ down, by the chunk of size zero, by
  // the peer closing, or at once because there is no body.
  enum class Framing { Length, Chunked, Close, None };

  bool timedOut() {
    if (ended_) return true;
    long total = msSince(started_);
    if (total >= limits_.totalTimeoutMs) {
      fail("Operation timed out after " + std::to_string(total) + " milliseconds with " + std::to_string(got_) +
           " bytes received");
      return true;
    }
    // The lookup and the attempts at each address share this one clock. begin() restarts it, so
    // each redirect gets a full connect timeout within the total one.
    if (state_ == State::Resolving || state_ == State::Connecting) {
      if (long connecting = msSince(connectStarted_); connecting >= limits_.connectTimeoutMs) {
        fail("Connection timed out after " + std::to_string(connecting) + " milliseconds");
        return true;
      }
    }
    return false;
  }

  // Ends the transfer with an error. The part of the body and the headers that had come are still
  // handed over, so a caller must look at `error` before using them.
  void fail(std::string error) {
    closeSocket();
    WebRequest& r = *request;
    r.status = status_;
    r.body = std::move(body_);
    r.replyHeaders = std::move(replyHeaders_);
    r.error = std::move(error);
    r.sent = sent_;
    ended_ = true;
  }

  void closeSocket() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  void begin(ConnectionPool& pool) {
    auto u = parsePlainUrl(url_);
    if (!u) return fail("URL using bad/illegal format or missing URL");
    url = *u;
    key_ = url.host + ":" + std::to_string(url.port);
    connectStarted_ = Clock::now();
    // Built before the pool is asked, because a kept connection goes straight to Sending and needs
    // out_ ready.
    buildRequest();
    if (int fd = pool.take(key_); fd >= 0) {
      fd_ = fd;
      reused_ = true;
      state_ = State::Sending;
      return;
    }
    reused_ = false;
    addrinfo hints{};
    // Without a socket type, getaddrinfo lists the same address once for each type, and each would
    // be tried in turn.
    hints.ai_socktype = SOCK_STREAM;
    // With AI_NUMERICHOST this call only parses an address and does no lookup, so it can run here;
    // for a name it fails at once and the thread below takes over.
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    std::string port = std::to_string(url.port);
    addrinfo* found = nullptr;
    if (getaddrinfo(url.host.c_str(), port.c_str(), &hints, &found) == 0) {
      takeAddresses(found);
      freeaddrinfo(found);
      nextAddress();
      return;
    }
    // A name: looked up on a thread of its own, so no frame waits for it.
    resolving_ = std::async(std::launch::async, [host = url.host, port] {
      addrinfo hints{};
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
      addrinfo* found = nullptr;
      std::vector<Address> out;
      // An empty list stands for failure; awaitResolve() turns it into the error, since the thread
      // must not touch the transfer.
      if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) return out;
      for (addrinfo* a = found; a; a = a->ai_next) out.push_back(Address::from(a));
      freeaddrinfo(found);
      return out;
    });
    state_ = State::Resolving;
  }

  // A copy by value, so that addresses outlive freeaddrinfo() and can be passed back from the
  // lookup thread.
  struct Address {
    int family = 0, socktype = 0, protocol = 0;
    sockaddr_storage addr{};
    socklen_t len = 0;
    static Address from(const addrinfo* a) {
      Address x;
      x.family = a->ai_family;
      x.socktype = a->ai_socktype;
      x.protocol = a->ai_protocol;
      x.len = std::min<socklen_t>(a->ai_addrlen, sizeof x.addr);
      std::memcpy(&x.addr, a->ai_addr, x.len);
      return x;
    }
  };

  void takeAddresses(addrinfo* found) {
    for (addrinfo* a = found; a; a = a->ai_next) addresses_.push_back(Address::from(a));
  }

  void awaitResolve() {
    // A wait of zero only asks whether the lookup is done. get() may be called once per future,
    // and the state changes right after it.
    if (resolving_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    addresses_ = resolving_.get();
    if (addresses_.empty()) return fail("Could not resolve host: " + url.host);
    nextAddress();
  }

  // Connects to the next address found; fails once all have refused.
  void nextAddress() {
    // Also called by awaitConnect() after a refusal, so the socket of the failed attempt is closed
    // first. nextAddress_ remembers the place in the list between calls.
    closeSocket();
    while (nextAddress_ < addresses_.size()) {
      const Address& a = addresses_[nextAddress_++];
      int fd = ::socket(a.family, a.socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.protocol);
      if (fd < 0) {
        lastErrno_ = errno;
        continue;
      }
      int one = 1;
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // EINPROGRESS is the normal answer of a non-blocking connect. One that succeeds at once
      // takes the same path, since awaitConnect() will find the socket writable.
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&a.addr), a.len) == 0 || errno == EINPROGRESS) {
        fd_ = fd;
        state_ = State::Connecting;
        return;
      }
      // Saved before close(), which may change errno.
      lastErrno_ = errno;
      ::close(fd);
    }
    fail("Failed to connect to " + url.host + " port " + std::to_string(url.port) + " after " +
         std::to_string(msSince(connectStarted_)) + " ms: " + std::strerror(lastErrno_ ? lastErrno_ : ECONNREFUSED));
  }

  void awaitConnect() {
    pollfd p{fd_, POLLOUT, 0};
    // The zero timeout makes this a question, not a wait.
    if (::poll(&p, 1, 0) <= 0) return;
    int error = 0;
    socklen_t len = sizeof error;
    // A failed connect makes the socket ready as well, so readiness alone proves nothing; SO_ERROR
    // holds the result.
    getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0) {
      lastErrno_ = error;
      return nextAddress();
    }
    state_ = State::Sending;
  }

  void buildRequest() {
    out_ = "GET " + url.target + " HTTP/1.1\r\nHost: " + url.hostHeader + "\r\nAccept: */*\r\n";
    for (auto& [name, value] : headers_) {
      // A line break would start a header of its own: such a header is not sent.
      if ((name + value).find_first_of("\r\n") != std::string::npos) continue;
      out_ += name + ": " + value + "\r\n";
    }
    out_ += "\r\n";
    // A retry or a redirect sends the whole request again, so the count must start over with the
    // new text.
    outSent_ = 0;
  }

  void sendSome() {
    while (outSent_ < out_.size()) {
      // The kernel may take only part, so outSent_ keeps the place for the next call. MSG_NOSIGNAL
      // turns a closed peer into EPIPE; otherwise SIGPIPE would by default end the process.
      ssize_t n = ::send(fd_, out_.data() + outSent_, out_.size() - outSent_, MSG_NOSIGNAL);
      if (n > 0) {
        outSent_ += size_t(n);
        sent_ = true;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n < 0 && errno == EINTR) continue;
      // Only a kept connection that took no byte is tried again. Each try removes one from the
      // pool, so this ends at the latest with a new connection, where reused_ is false.
      if (reused_ && outSent_ == 0) return retryFresh();
      return fail(std::string("Send failure: ") + std::strerror(errno));
    }
    state_ = State::Reading;
  }

  // A kept connection the peer had closed meanwhile: the request again, on
  // a new one.
  void retryFresh() {
    closeSocket();
    reused_ = false;
    sent_ = false;
    // The addresses need no reset: begin() returned with the kept connection before looking any
    // up.
    in_.clear();
    state_ = State::Start;
    // Lets readSome() retry only once for each URL; resetForNext() clears it.
    retried_ = true;
  }

  void readSome(ConnectionPool& pool) {
    char buf[16 * 1024];
    for (;;) {
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n > 0) {
        got_ += size_t(n);
        in_.append(buf, size_t(n));
        // After false, fd_ may be closed or already in the pool, so nothing here may read from it
        // again.
        if (!consume(pool)) return;
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
      if (n < 0 && errno == EINTR) continue;
      // The peer may close a kept connection just as the request goes out. With no byte of a reply
      // received, repeating a GET is harmless.
      if (reused_ && got_ == 0 && !retried_) return retryFresh();
      return endOfStream(n < 0 ? errno : 0);
    }
  }

  // The peer closed the connection (or reset it: `error`).
  void endOfStream(int error) {
    if (!headersDone_) {
      if (got_ == 0)
        return fail(error ? std::string("Recv failure: ") + std::strerror(error) : "Empty reply from server");
      return fail("Reply cut off in its headers");
    }
    // Only a reply without length or chunks may end by closing, and only by an orderly close:
    // after a reset there is no telling whether the body was whole.
    if (framing_ == Framing::Close && error == 0) return complete(nullptr);
    if (framing_ == Framing::Length)
      return fail("transfer closed with " + std::to_string(remaining_) + " bytes remaining to read");
    if (framing_ == Framing::Chunked) return fail("transfer closed with outstanding read data remaining");
    fail(std::string("Recv failure: ") + std::strerror(error));
  }

  // Parses what has come; false once the transfer has ended.
  bool consume(ConnectionPool& pool) {
    // True here means "read on": the headers are not complete yet and nothing has failed.
    if (!headersDone_ && !parseHeaders()) return !ended_;
    if (ended_) return false;
    switch (framing_) {
      case Framing::None:
        // Bytes past the end of the reply belong to no request, so such a connection is closed
        // instead of kept.
        complete(in_.empty() ? &pool : nullptr);
        // False after a followed redirect too, though ended_ is not set then: state_ is back at
        // Start and step() goes on from there.
        return false;
      case Framing::Close:
        if (!deliver(in_.data(), in_.size())) return false;
        in_.clear();
        return true;
      case Framing::Length: {
        // Never more than in_ holds, so the cast loses nothing. With the headers just read and no
        // body yet, this is 0 and the call simply asks for more.
        size_t take = static_cast<size_t>(std::min<uint64_t>(remaining_, in_.size()));
        if (!deliver(in_.data(), take)) return false;
        remaining_ -= take;
        in_.erase(0, take);
        if (remaining_ == 0) {
          complete(in_.empty() ? &pool : nullptr);
          return false;
        }
        return true;
      }
      case Framing::Chunked:
        return consumeChunks(pool);
    }
    return true;
  }

  // The status line and headers, once all have come. False while waiting
  // for more, or on failure (ended_).
  bool parseHeaders() {
    for (;;) {
      size_t end = in_.find("\r\n\r\n");
      size_t endBare = in_.find("\n\n");
      // npos is the largest value, so min() picks the blank line that exists, or the earlier one
      // when both do. Bare line feeds are accepted as well as CR LF.
      size_t stop = std::min(end, endBare);
      if (stop == std::string::npos) {
        if (in_.size() > kMaxHeaderBytes)
          fail("Reply headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes");
        else if (got_ >= 5 && !startsWithNoCase(in_, std::string_view("HTTP/", std::min<size_t>(5, in_.size()))))
          fail("Reply is not HTTP");
        return false;
      }
      size_t blockEnd = stop + (stop == end ? 4 : 2);
      // A whole block can arrive in a single read, without the check for unfinished headers above
      // having seen it, so its size is checked here too.
      if (blockEnd > kMaxHeaderBytes)
        return fail("Reply headers larger than " + std::to_string(kMaxHeaderBytes) + " bytes"), false;
      std::string block = in_.substr(0, stop);
      // What remains in in_ is the start of the body, or of the next block after a 1xx reply.
      in_.erase(0, blockEnd);
      if (!readHeaderBlock(block)) return false;
      if (status_ >= 100 && status_ < 200) continue;  // "100 Continue" and the like: the real reply follows
      headersDone_ = true;
      return true;
    }
  }

  bool readHeaderBlock(const std::string& block) {
    std::vector<std::string_view> lines;
    std::string_view rest(block);
    while (!rest.empty()) {
      size_t nl = rest.find('\n');
      std::string_view line = rest.substr(0, nl);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    // "HTTP/1.x NNN reason"
    std::string_view status = lines.empty() ? std::string_view() : lines[0];
    if (status.size() < 12 || !(status.substr(0, 7) == "HTTP/1." && (status[7] == '0' || status[7] == '1')) ||
        status[8] != ' ' || (status.size() > 12 && status[12] != ' '))
      return fail("Reply is not HTTP"), false;
    auto code = parseDecimal(status.substr(9, 3), 999);
    // fail() returns nothing; the comma gives the whole expression the value false, which tells
    // the caller to stop.
    if (!code || *code < 100) return fail("Reply is not HTTP"), false;
    status_ = static_cast<long>(*code);
    http10_ = status[7] == '0';
    // These are cleared for each block, so headers of a 1xx reply or of an earlier redirect do not
    // mix with this one's.
    replyHeaders_.clear();
    contentLength_.reset();
    chunked_ = false;
    close_ = http10_;
    location_.clear();
    for (size_t i = 1; i < lines.size(); ++i) {
      std::string_view line = lines[i];
      size_t colon = line.find(':');
      // A line starting with a blank would continue the header before it, and a blank before the
      // colon makes the name ambiguous; both are refused, as either could hide a length.
      if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t' ||
          line.substr(0, colon).find_first_of(" \t") != std::string_view::npos)
        return fail("Reply has a malformed header line"), false;
      std::string_view name = line.substr(0, colon);
      std::string_view value = trim(line.substr(colon + 1));
      // This bounds only what the caller gets to see. A header left out here is still examined
      // below.
      if (replyHeaders_.size() < 64 && line.size() <= 1024) replyHeaders_.emplace_back(name, value);
      if (sameText(name, "Content-Length")) {
        auto n = parseDecimal(value, uint64_t(1) << 53);
        // Repeated lengths must agree: "5" and "5" pass, "5" and "6" end the request, because the
        // end of the body would be uncertain.
        if (!n || (contentLength_ && *contentLength_ != *n)) return fail("Reply has a bad Content-Length"), false;
        contentLength_ = n;
      } else if (sameText(name, "Transfer-Encoding")) {
        if (!sameText(value, "chunked")) return fail("Reply has an unsupported Transfer-Encoding"), false;
        chunked_ = true;
      } else if (sameText(name, "Connection")) {
        if (sameText(value, "close")) close_ = true;
        // For HTTP/1.0 this clears close_, but complete() also tests http10_ and still does not
        // keep the connection.
        if (sameText(value, "keep-alive")) close_ = false;
      } else if (sameText(name, "Location")) {
        location_ = std::string(value);
      }
    }
    // A 1xx reply has no body, so the framing is left for the final reply to set.
    if (status_ < 200) return true;
    if (chunked_ && contentLength_) return fail("Reply has both a length and chunks"), false;
    // These have no body even if a length is given; waiting for one would last until the timeout.
    if (status_ == 204 || status_ == 304) {
      framing_ = Framing::None;
    } else if (chunked_) {
      framing_ = Framing::Chunked;
    } else if (contentLength_) {
      framing_ = *contentLength_ == 0 ? Framing::None : Framing::Length;
      remaining_ = *contentLength_;
      // A reply announced as longer than its bound is refused before it comes;
      // a reply of lines may be longer, only its first lines being read.
      if (linesWanted_ == 0 && *contentLength_ > maxBytes_ && !isRedirect())
        return fail("Reply larger than " + std::to_string(maxBytes_) + " bytes"), false;
    } else {
      framing_ = Framing::Close;
    }
    return true;
  }

  // A redirect status without a Location is treated as an ordinary reply, and its body is kept.
  bool isRedirect() const {
    return (status_ == 301 || status_ == 302 || status_ == 303 || status_ == 307 || status_ == 308) &&
           !location_.empty();
  }

  // Can stop at any byte and resume, since the place is held in chunkLeft_, needChunkEnd_ and
  // inTrailers_. For "5;x=1\r\nhello\r\n0\r\n\r\n": size 5, five bytes delivered, their line end
  // dropped, size 0 starts the trailers, and the empty line completes the reply.
  bool consumeChunks(ConnectionPool& pool) {
    for (;;) {
      if (chunkLeft_ > 0) {
        size_t take = static_cast<size_t>(std::min<uint64_t>(chunkLeft_, in_.size()));
        if (take == 0) return true;
        if (!deliver(in_.data(), take)) return false;
        chunkLeft_ -= take;
        in_.erase(0, take);
        if (chunkLeft_ > 0) return true;
        needChunkEnd_ = true;
      }
      // The line end after the data may come in a later read, so the flag remembers that it is
      // still due.
      if (needChunkEnd_) {
        if (in_.size() < 2) return true;
        if (in_.compare(0, 2, "\r\n") != 0) return fail("Reply has a malformed chunk"), false;
        in_.erase(0, 2);
        needChunkEnd_ = false;
      }
      size_t nl = in_.find("\r\n");
      if (nl == std::string::npos) {
        if (in_.size() > kMaxChunkLine) return fail("Reply has a malformed chunk"), false;
        return true;
      }
      std::string_view line(in_.data(), nl);
      if (inTrailers_) {
        in_.erase(0, nl + 2);
        if (nl == 0) {
          complete(in_.empty() ? &pool : nullptr);
          return false;
        }
        // Trailer lines are dropped unread, but counted, so that a peer cannot send them without
        // end.
        if (++trailerLines_ > 64) return fail("Reply headers larger than allowed"), false;
        continue;
      }
      // An extension after ';' is ignored. `line` is a view into in_, so the size must be read
      // before the erase below.
      auto size = parseHex(trim(line.substr(0, line.find(';'))));
      if (!size || nl > kMaxChunkLine) return fail("Reply has a malformed chunk"), false;
      in_.erase(0, nl + 2);
      if (*size == 0) {
        inTrailers_ = true;
        continue;
      }
      // A chunk announced past the bound is refused before it comes, as a length is.
      if (linesWanted_ == 0 && !isRedirect() && *size > maxBytes_ - body_.size())
        return fail("Reply larger than " + std::to_string(maxBytes_) + " bytes"), false;
      chunkLeft_ = *size;
    }
  }

  // Adds body bytes; false once the transfer ended (too large, or the lines
  // asked for have come).
  bool deliver(const char* data, size_t n) {
    if (isRedirect()) return true;  // a redirect's own body is not kept
    // The count in lines_ carries over between calls. With two lines wanted, "a\nb\nc" reaches the
    // count at i = 3, so four bytes, "a\nb\n", are added and the transfer completes.
    if (linesWanted_ > 0) {
      for (size_t i = 0; i < n; ++i) {
        if (data[i] != '\n' || ++lines_ < linesWanted_) continue;
        // The wanted line would end past the bound. Since n is at least i + 1, the check after the
        // loop then fails the request.
        if (body_.size() + i + 1 > maxBytes_) break;
        body_.append(data, i + 1);
        close_ = true;  // the rest is not read: the connection cannot be kept
        complete(nullptr);
        return false;
      }
    }
    if (body_.size() + n > maxBytes_) {
      fail("Reply larger than " + std::to_string(maxBytes_) + " bytes");
      return false;
    }
    body_.append(data, n);
    return true;
  }

  // The reply has ended well; `pool` when the connection may be kept.
  void complete(ConnectionPool* pool) {
    if (fd_ >= 0) {
      // The pool owns the descriptor from here on.
      if (pool && !close_ && !http10_)
        pool->put(key_, fd_);
      else
        ::close(fd_);
      fd_ = -1;
    }
    if (isRedirect()) {
      if (redirects_ == kMaxRedirects)
        return fail("Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed");
      ++redirects_;
      std::string next = resolveLocation(url_, location_);
      if (startsWithNoCase(next, "https://")) {
        // The request is left unfilled: PlainWeb::poll() sees the URL and has the TLS client fetch
        // it.
        handOffUrl = next;
        ended_ = true;
        return;
      }
      if (!startsWithNoCase(next, "http://")) return fail("Redirect to a protocol that is not followed");
      url_ = encodeUrlChars(next);
      resetForNext();
      return;
    }
    WebRequest& r = *request;
    r.status = status_;
    r.sent = sent_ || r.sent;
    r.body = std::move(body_);
    r.replyHeaders = std::move(replyHeaders_);
    // An HTTP error is reported in `error` along with the status, and the body and headers are
    // there as well.
    if (status_ >= 400) {
      r.error = std::to_string(status_);
      if (const char* phrase = httpReasonPhrase(status_); *phrase) r.error += std::string(" ") + phrase;
    }
    ended_ = true;
  }

  // Clears what belongs to one reply. started_, got_ and redirects_ stay, so the total timeout and
  // the redirect bound cover the whole chain; readHeaderBlock() clears the header fields itself.
  void resetForNext() {
    request->sent = request->sent || sent_;
    sent_ = false;
    state_ = State::Start;
    in_.clear();
    body_.clear();
    headersDone_ = false;
    inTrailers_ = false;
    needChunkEnd_ = false;
    chunkLeft_ = 0;
    trailerLines_ = 0;
    lines_ = 0;
    // Without this, the next host's addresses could be added behind the old ones.
    addresses_.clear();
    nextAddress_ = 0;
    retried_ = false;
  }

  WebLimits limits_;
  WebHeaders headers_;
  size_t maxBytes_ = 0, linesWanted_ = 0, lines_ = 0;
  Clock::time_point started_, connectStarted_;
  std::string url_;  // as sent: characters a URL cannot hold encoded
  PlainUrl url;
  std::string key_;
  State state_ = State::Start;
  bool ended_ = false;
  std::future<std::vector<Address>> resolving_;
  std::vector<Address> addresses_;
  size_t nextAddress_ = 0;
  int lastErrno_ = 0;
  // Owned while not negative. It must be set to -1 when passed to the pool, or the destructor
  // would close a connection another transfer may be using.
  int fd_ = -1;
  bool reused_ = false, retried_ = false;
  std::string out_;
  size_t outSent_ = 0;
  bool sent_ = false;
  // Bytes received but not yet parsed; each parsing step erases what it has used from the front.
  std::string in_;
  size_t got_ = 0;  // bytes received, all replies of this transfer
  // The reply being read.
  long status_ = 0;
  bool http10_ = false, chunked_ = false, close_ = false, headersDone_ = false;
  std::optional<uint64_t> contentLength_;
  std::string location_;
  WebHeaders replyHeaders_;
  Framing framing_ = Framing::Close;
  uint64_t remaining_ = 0, chunkLeft_ = 0;
  bool needChunkEnd_ = false, inTrailers_ = false;
  int trailerLines_ = 0;
  int redirects_ = 0;
  std::string body_;
};

class PlainWeb : public WebClient {
 public:
  PlainWeb(WebLimits limits, std::unique_ptr<WebClient> tls) : limits_(limits), tls_(std::move(tls)) {}

  using WebClient::get;
  std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit, const WebHeaders& headers) override {
    if (!startsWithNoCase(url, "http://")) return tls_->get(url, limit, headers);
    auto r = std::make_shared<WebRequest>();
    r->url = url;
    transfers_.push_back({std::make_unique<Transfer>(r, limits_, limit, headers), limit, headers});
    return r;
  }

  void poll() override {
    for (size_t i = 0; i < transfers_.size();) {
      auto& t = transfers_[i];
      if (!t.transfer->step(pool_)) {
        ++i;
        continue;
      }
      if (!t.transfer->handOffUrl.empty()) {
        handedOff_.push_back({t.transfer->request, tls_->get(t.transfer->handOffUrl, t.limit, t.headers)});
      } else {
        // Set only after step() has filled in the rest, so a caller who sees `done` finds a whole
        // result.
        t.transfer->request->done = true;
      }
      // The next entry moves into place i, so i is not advanced. `t` must not be used after this.
      transfers_.erase(transfers_.begin() + long(i));
    }
    tls_->poll();  // cheap, and never opens curl, while it has nothing to do
    for (size_t i = 0; i < handedOff_.size();) {
      auto& [outer, inner] = handedOff_[i];
      if (!inner->done) {
        ++i;
        continue;
      }
      // The copy below overwrites the caller's request, `done` included, which is how the caller
      // learns of the end. The URL first asked for is put back, and `sent` stays true if it was so
      // before.
      bool wasSent = outer->sent;
      std::string url = outer->url;
      *outer = *inner;
      outer->url = url;
      outer->sent = outer->sent || wasSent;
      handedOff_.erase(handedOff_.begin() + long(i));
    }
  }

 private:
  struct Running {
    std::unique_ptr<Transfer> transfer;
    ReplyLimit limit;
    WebHeaders headers;
  };
  WebLimits limits_;
  std::unique_ptr<WebClient> tls_;
  ConnectionPool pool_;
  std::vector<Running> transfers_;
  // The caller's request first, the TLS client's own request second.
  std::vector<std::pair<std::shared_ptr<WebRequest>, std::shared_ptr<WebRequest>>> handedOff_;
};

}  // namespace

// Both clients get the same limits, and the caller sees a single WebClient that chooses between
// them by the URL's scheme.
std::unique_ptr<WebClient> makeCurlWeb(WebLimits limits) {
  return std::make_unique<PlainWeb>(limits, makeLibcurlWeb(limits));
}

}  // namespace engine
