#pragma once
// A real HTTP server on 127.0.0.1 for tests: a cpp-httplib server on a free
// port, run on its own thread for the life of the object.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/net/Web.h"

namespace testing_support {

class HttpPeer {
 public:
  HttpPeer() : server_(std::make_unique<httplib::Server>()) {}
  ~HttpPeer() { stop(); }
  HttpPeer(const HttpPeer&) = delete;
  HttpPeer& operator=(const HttpPeer&) = delete;

  httplib::Server& server() { return *server_; }

  // Binds a free port and serves until destroyed.
  void start() {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void stop() {
    if (thread_.joinable()) {
      server_->stop();
      thread_.join();
    }
  }
  int port() const { return port_; }
  std::string url(const std::string& path = "/") const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
};

// A loopback port with nothing listening on it: bound, then closed.
inline int refusingPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

// Runs engine frames (a real 10 ms each) until `done` or the real-time limit.
inline bool frameUntil(engine::Engine& e, const std::function<bool()>& done, double limitSeconds = 10.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    e.frame(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Polls a client alone until the request is done.
inline bool pollUntilDone(engine::WebClient& web, const std::shared_ptr<engine::WebRequest>& r,
                          double limitSeconds = 10.0) {
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (!r->done) {
    if (std::chrono::steady_clock::now() > end) return false;
    web.poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace testing_support
