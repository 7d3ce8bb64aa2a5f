#pragma once
// The HTTP client the game sees: non-blocking GET requests polled once a
// frame on the main thread, awaitable from routines.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

// Header lines as (name, value), in order.
using WebHeaders = std::vector<std::pair<std::string, std::string>>;

struct WebRequest {
  std::string url;
  bool done = false;
  long status = 0;    // HTTP status, 0 when no answer came
  std::string body;   // the reply's bytes
  std::string error;  // "" on success; a transport error or "404 Not Found"
  // Whether any of the request reached the peer. A request that failed
  // before (no connection, unknown host) cannot have had an effect there.
  bool sent = false;
  // The reply's headers (of the last reply, after redirects); a bounded few.
  WebHeaders replyHeaders;
  bool succeeded() const { return done && error.empty(); }
  // The reply's first header of that name (any case), or "".
  std::string replyHeader(std::string_view name) const;
};

// Bounds applied to every request, so that no peer can hold a routine or
// the memory forever.
struct WebLimits {
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 30000;
  size_t maxReplyBytes = 8u << 20;
};

// A request's own bound on its reply, for callers that know what they expect
// (a list, a country, a flag): at most `maxBytes` (0: the client's limit;
// never more than it), and with `lines` > 0 the transfer ends once that many
// lines have come, the body holding just those, as a success.
struct ReplyLimit {
  size_t maxBytes = 0;
  size_t lines = 0;
};

class WebClient {
 public:
  virtual ~WebClient() = default;
  std::shared_ptr<WebRequest> get(const std::string& url) { return get(url, ReplyLimit{}, {}); }
  std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit) { return get(url, limit, {}); }
  // With header lines of the caller's own (names and values of visible ASCII).
  virtual std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit,
                                          const WebHeaders& headers) = 0;
  // Moves transfers along without waiting; finished requests are marked done.
  virtual void poll() = 0;
};

// A client for runs with no network stack: every request fails at the next poll.
class OfflineWeb : public WebClient {
 public:
  using WebClient::get;
  std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit, const WebHeaders& headers) override;
  void poll() override;

 private:
  std::vector<std::shared_ptr<WebRequest>> pending_;
};

// The desktop's real client: plain http:// by the game's own HTTP/1.1 client,
// https:// over libcurl's multi interface, opened on its first use (TLS
// verified); http and https only, a few redirects at most.
std::unique_ptr<WebClient> makeCurlWeb(WebLimits limits = {});

// The browser's client over its fetch, with the same bounds (the browser
// builds only; the page's origin rules apply: a service must allow it).
std::unique_ptr<WebClient> makeFetchWeb(WebLimits limits = {});

// Waits in a routine until the request has completed:
//   co_await engine::WebWait(request);
inline Until WebWait(std::shared_ptr<WebRequest> r) {
  return Until([r = std::move(r)] { return r->done; });
}

// The leaderboard's form escaping: UTF-8 bytes, space as "+", controls,
// bytes above 126 and the characters @&;:<>=?"'/\!#%+$,{}|^[]` as "%xx"
// (lowercase hex); everything else unchanged.
std::string escapeURL(std::string_view text);

// A text as exactly one path segment: everything but letters, digits and
// "-._~" becomes "%XX", and a segment of only dots is encoded whole, so the
// text can neither add a segment nor climb out of the path.
std::string escapePathSegment(std::string_view text);

// Percent-encodes the characters a URL cannot hold (controls, space,
// non-ASCII bytes, "<>\"\\^`{|}"), leaving everything else, "%" included.
std::string encodeUrlChars(std::string_view url);

// "Not Found" for 404; "" for a status with no standard phrase.
const char* httpReasonPhrase(long status);

}  // namespace engine
