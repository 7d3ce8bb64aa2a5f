#pragma once
// popit-services' HTTP: libmicrohttpd's epoll threads hold the connections,
// so an idle or slow client costs a socket and never a thread. A watchdog adds
// what the library leaves out: a deadline for each whole request (its
// inactivity time-out restarts with every byte) and a cap on the connections
// of one client address. Every refusal is answered with its status.
#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace services {

struct HttpLimits {
  int requestTimeoutMs = 10000;  // a new connection's first request, line, headers and body
  int idleTimeoutMs = 5000;      // a kept-alive connection between requests
  int maxConnections = 4000;     // more get 503
  int maxPerAddress = 64;        // more from one client address get 429
  int maxRequestsPerConnection = 1000;
  int maxHeaders = 100;  // more get 431, as do more bytes of headers
  size_t maxHeaderBytes = 16 * 1024;
  size_t maxBodyBytes = 64 * 1024;  // 413 past it (no route reads a body)
  int threads = 8;
};

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;
  std::string path;  // as sent, escapes and all, without the query
  std::string remoteAddress;
  HttpHeaders headers;
  // The first header of that name (any case), or "".
  std::string header(const std::string& name) const;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "text/plain; charset=utf-8";
  std::string body;
  // A body kept elsewhere (a cache), sent without a copy; wins over `body`.
  std::shared_ptr<const std::string> sharedBody;
  HttpHeaders headers;

  void text(int code, std::string content) {
    status = code;
    contentType = "text/plain; charset=utf-8";
    body = std::move(content);
  }
  void header(std::string name, std::string value) { headers.emplace_back(std::move(name), std::move(value)); }

  // An answer that comes later, from any thread: the handler calls this
  // once and returns; the connection waits holding no thread until the
  // function it got is called with the reply.
  using Later = std::function<void(HttpResponse)>;
  Later later() {
    deferred_ = true;
    if (deferHook) return deferHook();
    auto promise = std::make_shared<std::promise<HttpResponse>>();
    waiting_ = std::make_shared<std::future<HttpResponse>>(promise->get_future());
    return [promise](HttpResponse r) { promise->set_value(std::move(r)); };
  }
  bool deferred() const { return deferred_; }
  // For a caller with no server (the fuzz target): waits for a later reply.
  void awaitLater() {
    if (!deferred_ || !waiting_) return;
    HttpResponse r = waiting_->get();
    *this = std::move(r);
  }
  // Set by the server before the handler runs.
  std::function<Later()> deferHook;

 private:
  bool deferred_ = false;
  std::shared_ptr<std::future<HttpResponse>> waiting_;
};

// Called on the server's threads, several at once.
using HttpHandler = std::function<void(const HttpRequest&, HttpResponse&)>;

class HttpServer {
 public:
  HttpServer(HttpLimits limits, HttpHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on host:port (0: a free one) and serves; returns the port.
  // Throws std::runtime_error when it cannot.
  int start(const std::string& host, int port);
  // Closes every connection and waits for the handlers; idempotent.
  void stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace services
