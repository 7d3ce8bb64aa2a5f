#include "HttpServer.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <strings.h>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace services {

// Scans in the order received and copies the value out. A header that is absent and one sent with
// an empty value look the same to the caller.
std::string HttpRequest::header(const std::string& name) const {
  for (auto& [key, value] : headers)
    if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
  return "";
}

namespace {

// Taken from the steady clock, so that setting the system's time neither expires deadlines nor
// postpones them.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// As a deadline it compares later than any time nowMs() gives, so watch() skips the connection.
// Nothing may be added to it, as that would overflow.
constexpr int64_t kNever = std::numeric_limits<int64_t>::max();
// How long a client that was sent 408 has to read it before the socket closes.
constexpr int64_t kLingerMs = 1000;

// One connection, from accept to close; guarded by Impl::mutex.
struct Connection {
  enum class Phase {
    Waiting,    // for a request line: a new connection, or kept alive between requests
    Reading,    // a request's headers and body
    Answering,  // the handler and the reply; the library's inactivity time-out watches
    Closing,    // told 408 and shut for writing; closed for good after kLingerMs
    Closed,     // shut both ways; the library is closing it
  };
  // Borrowed from the library, which closes it; the code here only sends on it and shuts it down.
  int fd = -1;
  std::string address;
  Phase phase = Phase::Waiting;
  // In nowMs() time. What it limits depends on the phase: the request, the idle wait or the linger
  // after a 408.
  int64_t deadline = kNever;
  // Counts the requests that got as far as the handler. Above 0 it also marks a kept-alive
  // connection, which watch() ends without a 408.
  int requests = 0;
  int refusal = 0;  // 429 or 503, answered to its first request
};

// The replies that come later; one lock for all of them and for whether
// the server still runs, so that a reply never resumes a connection of a
// server that has stopped.
struct Deferrals {
  std::mutex mutex;
  bool running = true;
  struct Slot {
    MHD_Connection* connection = nullptr;
    bool suspended = false;
    bool ready = false;
    HttpResponse response;
  };
  std::unordered_set<Slot*> suspended;

  void fulfil(const std::shared_ptr<Slot>& slot, HttpResponse r) {
    std::lock_guard lock(mutex);
    if (slot->ready) return;
    slot->response = std::move(r);
    slot->ready = true;
    if (slot->suspended && running) {
      suspended.erase(slot.get());
      MHD_resume_connection(slot->connection);
    }
  }
};

struct Request {
  bool started = false;
  std::string address;  // the client's, for the log
  size_t bodyBytes = 0;
  bool last = false;
  std::shared_ptr<Deferrals::Slot> later;
};

// The text is both the key of the per-address count and what handlers see as remoteAddress. An
// IPv4 client that reaches an IPv6 socket arrives as a mapped address; its last four bytes are
// printed as plain IPv4, so it has the same name on either kind of socket. A null pointer or
// another address family gives "".
std::string numericAddress(const sockaddr* sa) {
  char buf[INET6_ADDRSTRLEN] = "";
  if (!sa) return "";
  if (sa->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(sa)->sin_addr, buf, sizeof buf);
  } else if (sa->sa_family == AF_INET6) {
    auto* in6 = reinterpret_cast<const sockaddr_in6*>(sa);
    if (IN6_IS_ADDR_V4MAPPED(&in6->sin6_addr))
      inet_ntop(AF_INET, in6->sin6_addr.s6_addr + 12, buf, sizeof buf);
    else
      inet_ntop(AF_INET6, &in6->sin6_addr, buf, sizeof buf);
  }
  return buf;
}

// Lets as many sockets be open as the system allows this process.
int raiseOpenFileLimit() {
  // Raises the soft limit to the hard one, then reads it again, because setrlimit can fail and the
  // caller sizes its connection caps by the real value. The result is capped at 1048576, so that
  // an unlimited setting still fits an int.
  rlimit rl{};
  if (getrlimit(RLIMIT_NOFILE, &rl) != 0) return 1024;
  if (rl.rlim_cur < rl.rlim_max) {
    rl.rlim_cur = rl.rlim_max;
    setrlimit(RLIMIT_NOFILE, &rl);
    getrlimit(RLIMIT_NOFILE, &rl);
  }
  return rl.rlim_cur > 1u << 20 ? 1 << 20 : static_cast<int>(rl.rlim_cur);
}

// One line in the log for each refusal, saying why: "refused STATUS to
// ADDRESS: why". One address's flood of one kind is said once a second, with
// how many there were, so that a log that fills up cannot stall the server.
class RefusalLog {
 public:
  void say(int status, const std::string& client, const std::string& why) {
    std::string kind = std::to_string(status) + " " + client + " " + why;
    auto now = std::chrono::steady_clock::now();
    size_t more = 0;
    {
      std::lock_guard lock(mutex_);
      if (seen_.size() > 10000) seen_.clear();  // this only bounds memory
      Kind& k = seen_[kind];
      if (now < k.lastLine + std::chrono::seconds(1)) {
        ++k.held;
        return;
      }
      more = k.held;
      k.held = 0;
      k.lastLine = now;
    }
    std::string line =
        "popit-services: refused " + std::to_string(status) + (client.empty() ? "" : " to " + client) + ": " + why;
    if (more) line += " (and " + std::to_string(more) + " more like it in the second before)";
    std::fprintf(stderr, "%s\n", line.c_str());
  }

 private:
  struct Kind {
    std::chrono::steady_clock::time_point lastLine;
    size_t held = 0;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Kind> seen_;
};

// libmicrohttpd's own refusals (a request it cannot read: a malformed line or
// header, a path or headers past its memory, an unknown HTTP version) reach
// the log through its error logger, which names no connection.
void libraryMessage(void* cls, const char* format, va_list args) {
  char buffer[1024];
  std::vsnprintf(buffer, sizeof buffer, format, args);
  unsigned status = 0;
  if (std::sscanf(buffer, "Error processing request (HTTP response code is %u", &status) != 1) return;
  // The reply it sends is a small page: its title says why.
  std::string text = buffer, why = "the request could not be read";
  size_t title = text.find("<title>"), end = text.find("</title>");
  if (title != std::string::npos && end != std::string::npos && end > title)
    why = text.substr(title + 7, end - title - 7) + " (the request could not be read)";
  static_cast<RefusalLog*>(cls)->say(static_cast<int>(status), "", why);
}

}  // namespace

struct HttpServer::Impl {
  HttpLimits limits;
  HttpHandler handler;
  MHD_Daemon* daemon = nullptr;

  // Guards the two containers below, every Connection in them and `stopping`. It is not held while
  // the handler runs, so a slow handler delays no other connection.
  std::mutex mutex;
  std::unordered_set<Connection*> connections;
  std::unordered_map<std::string, int> perAddress;

  std::shared_ptr<Deferrals> deferrals = std::make_shared<Deferrals>();
  RefusalLog refusals;

  std::thread watchdog;
  std::condition_variable wake;
  bool stopping = false;

  // Finds the record that opened() stored as the socket's context. It may be null, which callers
  // must check, and its fields may be used only with the mutex held.
  Connection* connectionOf(MHD_Connection* c) {
    auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
  }

  // Allocates the record that closed() deletes. A connection to be refused is kept and counted
  // like the others, because the status can be sent only once its request has come in.
  void opened(MHD_Connection* c, void** context) {
    auto* conn = new Connection;
    if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD)) conn->fd = info->connect_fd;
    if (auto* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS))
      conn->address = numericAddress(info->client_addr);
    std::lock_guard lock(mutex);
    // Refused connections count too, matching the decrement in closed(). With a cap of 64, the
    // 65th open connection from an address is marked 429. The total is compared before this
    // connection is inserted, so with a cap of 4000 it is the 4001st that is marked 503.
    int fromHere = ++perAddress[conn->address];
    if (static_cast<int>(connections.size()) >= limits.maxConnections)
      conn->refusal = 503;
    else if (fromHere > limits.maxPerAddress)
      conn->refusal = 429;
    // A refused client gets its answer when it asks, and little time to ask.
    conn->deadline = nowMs() + (conn->refusal ? std::min(limits.requestTimeoutMs, 1000) : limits.requestTimeoutMs);
    connections.insert(conn);
    *context = conn;
  }

  void closed(void** context) {
    auto* conn = static_cast<Connection*>(*context);
    if (!conn) return;
    {
      // The record leaves the set under the lock before it is deleted, so watch() cannot meet a
      // dangling pointer. An address whose count falls to zero is erased, or the map would grow
      // with every client ever seen.
      std::lock_guard lock(mutex);
      connections.erase(conn);
      if (auto it = perAddress.find(conn->address); it != perAddress.end() && --it->second <= 0) perAddress.erase(it);
    }
    delete conn;
    *context = nullptr;
  }

  // Moves the connection from Waiting to Reading. The first request keeps the deadline set at
  // accept, so time spent before its first byte counts against it. A connection already told 408
  // or shut down stays as it is.
  void requestLine(MHD_Connection* c) {
    std::lock_guard lock(mutex);
    Connection* conn = connectionOf(c);
    if (!conn || conn->phase != Connection::Phase::Waiting) return;
    conn->phase = Connection::Phase::Reading;
    // A kept-alive connection's next request gets a deadline of its own.
    if (conn->requests > 0) conn->deadline = nowMs() + limits.requestTimeoutMs;
  }

  void completed(MHD_Connection* c, void** context) {
    delete static_cast<Request*>(*context);
    *context = nullptr;
    // Starts the idle wait, replacing whatever deadline the request left behind. Closing and
    // Closed must survive this step: going back to Waiting would give a connection that is being
    // ended a new lease.
    std::lock_guard lock(mutex);
    Connection* conn = connectionOf(c);
    if (!conn || conn->phase == Connection::Phase::Closing || conn->phase == Connection::Phase::Closed) return;
    conn->phase = Connection::Phase::Waiting;
    conn->deadline = nowMs() + limits.idleTimeoutMs;
  }

  // Runs every few tens of milliseconds: ends the connections past their deadline.
  void watch() {
    static const char k408[] =
        "HTTP/1.1 408 Request Timeout\r\nConnection: close\r\nContent-Type: text/plain; charset=utf-8\r\n"
        "Content-Length: 21\r\n\r\nRequest took too long";
    std::unique_lock lock(mutex);
    std::vector<std::string> timedOut;  // told 408, said in the log once the lock is let go
    while (!stopping) {
      wake.wait_for(lock, std::chrono::milliseconds(50));
      int64_t now = nowMs();
      for (Connection* conn : connections) {
        if (now < conn->deadline) continue;
        using Phase = Connection::Phase;
        bool quietly = conn->refusal != 0 || (conn->phase == Phase::Waiting && conn->requests > 0) ||
                       conn->phase == Phase::Closing;
        if (conn->phase == Phase::Answering || conn->phase == Phase::Closed) {
          conn->deadline = kNever;
        } else if (quietly) {
          // Shut both ways: the library sees the end and closes the socket,
          // which stays open until then, so the number cannot be reused.
          shutdown(conn->fd, SHUT_RDWR);
          conn->phase = Phase::Closed;
          conn->deadline = kNever;
        } else {
          // While a request is being read no reply is being written, so
          // these bytes go out alone.
          (void)!send(conn->fd, k408, sizeof k408 - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
          shutdown(conn->fd, SHUT_WR);
          conn->phase = Phase::Closing;
          conn->deadline = now + kLingerMs;
          timedOut.push_back(conn->address);
        }
      }
      if (!timedOut.empty()) {
        lock.unlock();
        for (auto& address : timedOut)
          refusals.say(408, address, "the request's line, headers and body took longer than the request time-out");
        timedOut.clear();
        lock.lock();
      }
    }
  }

  // Answers `status` with `body`, and says why in the log.
  MHD_Result refuse(MHD_Connection* c, const std::string& client, int status, const char* body, const std::string& why,
                    bool close) {
    refusals.say(status, client, why);
    MHD_Response* r =
        MHD_create_response_from_buffer(std::strlen(body), const_cast<char*>(body), MHD_RESPMEM_PERSISTENT);
    if (!r) return MHD_NO;
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    if (close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    if (status == 429 || status == 503) MHD_add_response_header(r, MHD_HTTP_HEADER_RETRY_AFTER, "1");
    MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(status), r);
    MHD_destroy_response(r);
    return ok;
  }

  MHD_Result access(MHD_Connection* c, const char* url, const char* method, const char* uploadData, size_t* uploadSize,
                    void** context) {
    (void)uploadData;
    auto* request = static_cast<Request*>(*context);
    if (!request) *context = request = new Request;
    if (!request->started) {
      request->started = true;
      int refusal = 0;
      {
        std::lock_guard lock(mutex);
        Connection* conn = connectionOf(c);
        if (!conn || conn->phase == Connection::Phase::Closing || conn->phase == Connection::Phase::Closed)
          return MHD_NO;
        refusal = conn->refusal;
        request->address = conn->address;
      }
      const std::string& client = request->address;
      if (refusal == 503)
        return refuse(c, client, 503, "Too many connections", "the server holds as many connections as it takes", true);
      if (refusal == 429)
        return refuse(c, client, 429, "Too many connections from your address",
                      "that address holds as many connections as one may", true);
      int headers = MHD_get_connection_values(c, MHD_HEADER_KIND, nullptr, nullptr);
      auto* size = MHD_get_connection_info(c, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
      if (headers > limits.maxHeaders)
        return refuse(c, client, 431, "Too many or too large headers",
                      std::to_string(headers) + " headers, more than " + std::to_string(limits.maxHeaders), true);
      if (size && size->header_size > limits.maxHeaderBytes)
        return refuse(
            c, client, 431, "Too many or too large headers",
            std::to_string(size->header_size) + " bytes of headers, more than " + std::to_string(limits.maxHeaderBytes),
            true);
      // Two lengths, or a length beside a transfer coding: a front and this
      // server could each read a different body, so neither is read.
      struct Framing {
        int lengths = 0, codings = 0;
      } framing;
      MHD_get_connection_values(
          c, MHD_HEADER_KIND,
          [](void* cls, MHD_ValueKind, const char* key, const char*) {
            auto* f = static_cast<Framing*>(cls);
            if (strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) ++f->lengths;
            if (strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0) ++f->codings;
            return MHD_YES;
          },
          &framing);
      if (framing.lengths > 1 || (framing.lengths > 0 && framing.codings > 0))
        return refuse(c, client, 400, "Bad request framing",
                      framing.lengths > 1 ? "two Content-Length headers" : "Content-Length with Transfer-Encoding",
                      true);
      if (const char* length = MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
        char* end = nullptr;
        unsigned long long n = std::strtoull(length, &end, 10);
        if (end == length || *end || n > limits.maxBodyBytes)
          return refuse(c, client, 413, "Request body too large",
                        "a body of " + std::string(length).substr(0, 24) + " bytes, more than " +
                            std::to_string(limits.maxBodyBytes),
                        true);
      }
      return MHD_YES;
    }
    if (request->later) {
      // Resumed: the reply has come.
      HttpResponse res;
      {
        std::lock_guard lock(deferrals->mutex);
        res = std::move(request->later->response);
      }
      request->later.reset();
      return queue(c, res, request->last);
    }
    if (*uploadSize > 0) {
      // A body of unknown length is read to its end before the refusal, so
      // that closing on unread bytes cannot reset the answer away; within
      // reason.
      request->bodyBytes += *uploadSize;
      *uploadSize = 0;
      if (request->bodyBytes > 16 * limits.maxBodyBytes)
        return refuse(c, request->address, 413, "Request body too large",
                      "a body of more than " + std::to_string(16 * limits.maxBodyBytes) + " bytes", true);
      return MHD_YES;
    }
    if (request->bodyBytes > limits.maxBodyBytes)
      return refuse(c, request->address, 413, "Request body too large",
                    "a body of " + std::to_string(request->bodyBytes) + " bytes, more than " +
                        std::to_string(limits.maxBodyBytes),
                    true);

    HttpRequest req;
    bool last = false;
    {
      std::lock_guard lock(mutex);
      Connection* conn = connectionOf(c);
      if (!conn || conn->phase == Connection::Phase::Closing || conn->phase == Connection::Phase::Closed) return MHD_NO;
      conn->phase = Connection::Phase::Answering;
      last = ++conn->requests >= limits.maxRequestsPerConnection;
      req.remoteAddress = conn->address;
    }
    request->last = last;
    req.method = method;
    req.path = url;
    MHD_get_connection_values(
        c, MHD_HEADER_KIND,
        [](void* cls, MHD_ValueKind, const char* key, const char* value) {
          static_cast<HttpHeaders*>(cls)->emplace_back(key, value ? value : "");
          return MHD_YES;
        },
        &req.headers);

    HttpResponse res;
    auto slot = std::make_shared<Deferrals::Slot>();
    slot->connection = c;
    res.deferHook = [d = deferrals, slot]() -> HttpResponse::Later {
      return [d, slot](HttpResponse r) { d->fulfil(slot, std::move(r)); };
    };
    try {
      handler(req, res);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "popit-services: %s\n", e.what());
      res = HttpResponse();
      res.text(500, "Internal error");
    }
    if (res.deferred()) {
      std::lock_guard lock(deferrals->mutex);
      if (slot->ready) {
        res = std::move(slot->response);
      } else {
        // The reply comes from another thread; this one serves others meanwhile.
        slot->suspended = true;
        deferrals->suspended.insert(slot.get());
        request->later = slot;
        MHD_suspend_connection(c);
        return MHD_YES;
      }
    }
    return queue(c, res, last);
  }

  MHD_Result queue(MHD_Connection* c, HttpResponse& res, bool last) {
    MHD_Response* r = nullptr;
    if (res.sharedBody) {
      auto* keep = new std::shared_ptr<const std::string>(std::move(res.sharedBody));
      r = MHD_create_response_from_buffer_with_free_callback_cls(
          (*keep)->size(), const_cast<char*>((*keep)->data()),
          [](void* cls) { delete static_cast<std::shared_ptr<const std::string>*>(cls); }, keep);
      if (!r) delete keep;
    } else {
      r = MHD_create_response_from_buffer(res.body.size(), res.body.data(), MHD_RESPMEM_MUST_COPY);
    }
    if (!r) return MHD_NO;
    if (!res.contentType.empty()) MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, res.contentType.c_str());
    for (auto& [key, value] : res.headers) MHD_add_response_header(r, key.c_str(), value.c_str());
    if (last) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
    MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(res.status), r);
    MHD_destroy_response(r);
    return ok;
  }
};

HttpServer::HttpServer(HttpLimits limits, HttpHandler handler) : impl_(std::make_unique<Impl>()) {
  impl_->limits = limits;
  impl_->handler = std::move(handler);
}

// The library's threads and the watchdog hold raw pointers to Impl, so they must end before impl_
// is destroyed.
HttpServer::~HttpServer() { stop(); }

int HttpServer::start(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
    throw std::runtime_error("cannot resolve " + host);
  int fd = -1;
  int family = AF_INET;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, 4096) != 0) {
      close(fd);
      fd = -1;
      continue;
    }
    family = a->ai_family;
  }
  freeaddrinfo(found);
  if (fd < 0) throw std::runtime_error("cannot listen on " + host + ":" + service);
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  int boundPort = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                           : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);

  HttpLimits& l = impl_->limits;
  // Room for the sockets beside the connections (the store, the listener).
  int openFiles = raiseOpenFileLimit();
  l.maxConnections = std::max(1, std::min(l.maxConnections, openFiles - 64));
  // The library's own caps sit above these, so the refusals here get to
  // answer; past them it closes without a word.
  unsigned hardLimit = static_cast<unsigned>(
      std::max(l.maxConnections + 1, std::min(l.maxConnections + l.maxConnections / 8 + 16, openFiles - 32)));
  unsigned perAddressHard = static_cast<unsigned>(l.maxPerAddress * 2 + 8);
  unsigned inactivity = static_cast<unsigned>(std::max(l.requestTimeoutMs, l.idleTimeoutMs) / 1000 + 5);
  // A connection's whole memory: its request's headers must fit, with room
  // for the reply's headers.
  size_t memory = std::max<size_t>(l.maxHeaderBytes * 2, 32 * 1024);

  unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
  if (family == AF_INET6) flags |= MHD_USE_IPv6;
  using Accept =
      MHD_Result (*)(void*, MHD_Connection*, const char*, const char*, const char*, const char*, size_t*, void**);
  Accept accessCb = [](void* cls, MHD_Connection* c, const char* url, const char* method, const char*, const char* data,
                       size_t* size,
                       void** context) { return static_cast<Impl*>(cls)->access(c, url, method, data, size, context); };
  MHD_NotifyConnectionCallback connCb = [](void* cls, MHD_Connection* c, void** context,
                                           MHD_ConnectionNotificationCode code) {
    auto* impl = static_cast<Impl*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED)
      impl->opened(c, context);
    else
      impl->closed(context);
  };
  MHD_RequestCompletedCallback doneCb = [](void* cls, MHD_Connection* c, void** context, MHD_RequestTerminationCode) {
    static_cast<Impl*>(cls)->completed(c, context);
  };
  using UriLog = void* (*)(void*, const char*, MHD_Connection*);
  UriLog uriCb = [](void* cls, const char*, MHD_Connection* c) -> void* {
    static_cast<Impl*>(cls)->requestLine(c);
    return nullptr;
  };
  // The routes decode each path segment themselves, so "%2f" stays inside one.
  using Unescape = size_t (*)(void*, MHD_Connection*, char*);
  Unescape keepEscapes = [](void*, MHD_Connection*, char* s) { return std::strlen(s); };

  impl_->daemon = MHD_start_daemon(
      flags, 0, nullptr, nullptr, accessCb, impl_.get(), MHD_OPTION_LISTEN_SOCKET, fd, MHD_OPTION_THREAD_POOL_SIZE,
      static_cast<unsigned>(std::max(1, l.threads)), MHD_OPTION_CONNECTION_LIMIT, hardLimit,
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, perAddressHard, MHD_OPTION_CONNECTION_TIMEOUT, inactivity,
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, memory, MHD_OPTION_NOTIFY_CONNECTION, connCb, impl_.get(),
      MHD_OPTION_NOTIFY_COMPLETED, doneCb, impl_.get(), MHD_OPTION_URI_LOG_CALLBACK, uriCb, impl_.get(),
      MHD_OPTION_UNESCAPE_CALLBACK, keepEscapes, nullptr, MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1,
      MHD_OPTION_EXTERNAL_LOGGER, libraryMessage, &impl_->refusals, MHD_OPTION_END);
  if (!impl_->daemon) {
    close(fd);
    throw std::runtime_error("cannot start serving on " + host + ":" + service);
  }
  impl_->stopping = false;
  {
    std::lock_guard lock(impl_->deferrals->mutex);
    impl_->deferrals->running = true;
  }
  impl_->watchdog = std::thread([impl = impl_.get()] { impl->watch(); });
  return boundPort;
}

void HttpServer::stop() {
  {
    // Replies still to come are not waited for: those connections are told so.
    auto& d = *impl_->deferrals;
    std::lock_guard lock(d.mutex);
    for (auto* slot : d.suspended) {
      slot->response = HttpResponse();
      slot->response.text(503, "Shutting down");
      slot->ready = true;
      if (impl_->daemon) MHD_resume_connection(slot->connection);
    }
    d.suspended.clear();
    d.running = false;
  }
  if (impl_->daemon) {
    MHD_stop_daemon(impl_->daemon);
    impl_->daemon = nullptr;
  }
  {
    std::lock_guard lock(impl_->mutex);
    impl_->stopping = true;
  }
  impl_->wake.notify_all();
  if (impl_->watchdog.joinable()) impl_->watchdog.join();
}

}  // namespace services
