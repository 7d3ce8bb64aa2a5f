#pragma once
// A plain TCP client for driving a server the way a misbehaving client
// would: from any loopback address (all of 127/8 is this machine), sending
// exactly the bytes given, as slowly as wanted.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace testing_support {

// A TCP connection to 127.0.0.1:port made from the loopback address `from`
// (all of 127/8 is this machine); -1 when none could be made.
inline int connectFromLoopback(int port, const std::string& from) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  return fd;
}

// Sends all of `bytes`; false once the peer no longer takes them.
inline bool sendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

class RawClient {
 public:
  // Connects to 127.0.0.1:port from `from`; connected() tells whether it did.
  RawClient(int port, const std::string& from = "127.0.0.1") : fd_(connectFromLoopback(port, from)) {}
  ~RawClient() {
    if (fd_ >= 0) close(fd_);
  }
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;
  RawClient(RawClient&& o) noexcept : fd_(o.fd_), received_(std::move(o.received_)), ended_(o.ended_) { o.fd_ = -1; }

  bool connected() const { return fd_ >= 0; }
  // False once the server no longer takes bytes.
  bool send(const std::string& bytes) { return sendAll(fd_, bytes); }
  // Whether an answer (or the end) is there to read now.
  bool readable(int waitMs = 0) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, waitMs) > 0;
  }
  // Reads what has come, for up to `waitMs` or until the server closes; all
  // of it stays in received().
  const std::string& read(int waitMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (!ended_) {
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (left <= 0 || !readable(left)) break;
      char buf[65536];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        ended_ = true;
        break;
      }
      received_.append(buf, static_cast<size_t>(n));
    }
    return received_;
  }
  // Waits up to `waitMs` for bytes and takes those that have come.
  void readSome(int waitMs) {
    if (ended_ || !readable(waitMs)) return;
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0)
      ended_ = true;
    else
      received_.append(buf, static_cast<size_t>(n));
  }
  // Reads until the server closes (or `waitMs` passes): whether it did.
  bool readToEnd(int waitMs) {
    read(waitMs);
    return ended_;
  }
  // Sends one request on a kept-alive connection and takes its whole answer
  // (headers and a Content-Length body) out of received(); "" when none came.
  std::string exchange(const std::string& request, int waitMs) {
    if (!send(request)) return "";
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (true) {
      size_t end = received_.find("\r\n\r\n");
      if (end != std::string::npos) {
        size_t length = 0;
        size_t at = received_.find("Content-Length: ");
        if (at != std::string::npos && at < end) length = std::stoul(received_.substr(at + 16));
        if (received_.size() >= end + 4 + length) {
          std::string answer = received_.substr(0, end + 4 + length);
          received_.erase(0, end + 4 + length);
          return answer;
        }
      }
      int left = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
      if (ended_ || left <= 0) return "";
      readSome(left);
    }
  }
  const std::string& received() const { return received_; }
  bool ended() const { return ended_; }
  // The status of the first answer received, 0 when none came.
  int status() const {
    if (received_.rfind("HTTP/1.1 ", 0) != 0 || received_.size() < 12) return 0;
    return std::stoi(received_.substr(9, 3));
  }

 private:
  int fd_ = -1;
  std::string received_;
  bool ended_ = false;
};

}  // namespace testing_support
