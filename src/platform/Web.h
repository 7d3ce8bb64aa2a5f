#pragma once
// The HTTP client the game sees: non-blocking GET requests polled once a
// frame on the main thread, awaitable from routines.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WebRequest {
  std::string url;
  bool done = false;
  long status = 0;     // HTTP status, 0 when no answer came
  std::string body;    // the reply's bytes
  std::string error;   // "" on success; a transport error or "404 Not Found"
  bool succeeded() const { return done && error.empty(); }
};

class WebClient {
 public:
  virtual ~WebClient() = default;
  virtual std::shared_ptr<WebRequest> get(const std::string& url) = 0;
  // Moves transfers along; finished requests are marked done.
  virtual void poll() = 0;
};

// A client for runs with no network stack: every request fails at the next poll.
class OfflineWeb : public WebClient {
 public:
  std::shared_ptr<WebRequest> get(const std::string& url) override;
  void poll() override;

 private:
  std::vector<std::shared_ptr<WebRequest>> pending_;
};

}  // namespace engine
