/*
 * Queues each request and fails the whole queue at the next poll, so callers wait as with a real
 * transfer.
 */
#include "platform/Web.h"

namespace engine {

std::shared_ptr<WebRequest> OfflineWeb::get(const std::string& url) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  pending_.push_back(r);
  return r;
}

void OfflineWeb::poll() {
  for (auto& r : pending_) {
    r->done = true;
    r->error = "Cannot connect to destination host";
  }
  pending_.clear();
}

}  // namespace engine
