// The web client over libcurl's multi interface. Nothing here blocks: poll()
// moves every transfer as far as it can go and returns.
//
// libcurl is opened (dlopen) when the first request is made, not when the
// program starts: with its TLS library and the rest of its chain it is the
// largest part of the game's resident memory, which a run that asks nothing
// of the network never needs.
#define CURL_DISABLE_TYPECHECK  // calls go through the pointers below
#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/net/PlainWeb.h"

namespace engine {

namespace {

// The library's entry points this client uses, looked up once.
struct CurlApi {
  bool ok = false;
  std::string error;  // why it could not be opened
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};

// The GnuTLS build first: its TLS set-up touches a few hundred kilobytes
// where OpenSSL's touches megabytes; both verify peers against the system's
// certificates. Kept open until the program ends.
const CurlApi& curl() {
  static const CurlApi api = [] {
    CurlApi a;
    void* lib = nullptr;
    for (const char* file : {"libcurl-gnutls.so.4", "libcurl.so.4"})
      if ((lib = dlopen(file, RTLD_NOW | RTLD_LOCAL))) break;
    if (!lib) {
      const char* why = dlerror();
      a.error = std::string("cannot load libcurl (") + (why ? why : "not found") + ")";
      return a;
    }
    bool all = true;
    auto find = [&](auto& fn, const char* name) {
      fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
      all = all && fn;
    };
    find(a.global_init, "curl_global_init");
    find(a.easy_init, "curl_easy_init");
    find(a.easy_cleanup, "curl_easy_cleanup");
    find(a.easy_setopt, "curl_easy_setopt");
    find(a.easy_getinfo, "curl_easy_getinfo");
    find(a.easy_strerror, "curl_easy_strerror");
    find(a.multi_init, "curl_multi_init");
    find(a.multi_cleanup, "curl_multi_cleanup");
    find(a.multi_add_handle, "curl_multi_add_handle");
    find(a.multi_remove_handle, "curl_multi_remove_handle");
    find(a.multi_perform, "curl_multi_perform");
    find(a.multi_info_read, "curl_multi_info_read");
    find(a.slist_append, "curl_slist_append");
    find(a.slist_free_all, "curl_slist_free_all");
    if (!all) {
      a.error = "cannot load libcurl (an entry point is missing)";
      return a;
    }
    a.ok = true;
    return a;
  }();
  return api;
}

struct Transfer {
  std::shared_ptr<WebRequest> request;
  std::string body;
  size_t maxBytes = 0;
  size_t linesWanted = 0, lines = 0;
  bool tooLarge = false;
  bool enough = false;  // the lines asked for have come: the rest is not read
  char errorText[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  WebHeaders replyHeaders;
  ~Transfer() {
    if (headers) curl().slist_free_all(headers);
  }
};

// Keeps the reply's header lines, a bounded few; a new status line (after
// a redirect or a "100 Continue") starts them over.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    t->replyHeaders.clear();
    return n;
  }
  size_t colon = line.find(':');
  if (colon == std::string::npos || t->replyHeaders.size() >= 64 || line.size() > 1024) return n;
  size_t start = line.find_first_not_of(" \t", colon + 1);
  t->replyHeaders.emplace_back(line.substr(0, colon), start == std::string::npos ? "" : line.substr(start));
  return n;
}

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  size_t n = size * count;
  if (t->linesWanted > 0) {
    for (size_t i = 0; i < n; ++i) {
      if (data[i] != '\n' || ++t->lines < t->linesWanted) continue;
      if (t->body.size() + i + 1 > t->maxBytes) break;
      t->body.append(data, i + 1);
      t->enough = true;
      return 0;  // curl stops; finish() sees `enough`
    }
  }
  if (t->body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  t->body.append(data, n);
  return n;
}

// Opening curl and its set-up, its TLS library's included, take milliseconds
// no frame need wait for: they run once, on a thread of its own, from when
// the first request is asked. No other curl call is made before they are done.
std::shared_future<void> curlSetUp() {
  static const std::shared_future<void> done = std::async(std::launch::async, [] {
                                                 if (const CurlApi& api = curl(); api.ok)
                                                   api.global_init(CURL_GLOBAL_DEFAULT);
                                               }).share();
  return done;
}

class CurlWeb : public WebClient {
 public:
  explicit CurlWeb(WebLimits limits) : limits_(limits) {}

  ~CurlWeb() override {
    // A run that ends at once still lets the set-up finish first, so that
    // the program's exit never races it.
    if (setUp_.valid()) setUp_.wait();
    if (!multi_) return;
    for (auto& [easy, t] : transfers_) {
      curl().multi_remove_handle(multi_, easy);
      curl().easy_cleanup(easy);
    }
    curl().multi_cleanup(multi_);
  }

  using WebClient::get;
  std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit, const WebHeaders& headers) override {
    auto r = std::make_shared<WebRequest>();
    r->url = url;
    // Asked before curl is set up: sent from the first poll after.
    if (!ready()) {
      waiting_.push_back({r, limit, headers});
      return r;
    }
    send(r, limit, headers);
    return r;
  }

  void poll() override {
    if (!waiting_.empty() && ready()) {
      auto asked = std::move(waiting_);
      waiting_.clear();
      for (auto& w : asked) send(w.request, w.limit, w.headers);
    }
    for (auto& r : failed_) {
      r->done = true;
      r->error = curl().ok ? "Cannot start the request" : curl().error;
    }
    failed_.clear();
    if (transfers_.empty()) return;
    const CurlApi& api = curl();
    int running = 0;
    api.multi_perform(multi_, &running);
    int left = 0;
    while (CURLMsg* msg = api.multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      auto it = transfers_.find(easy);
      if (it != transfers_.end()) finish(easy, *it->second, msg->data.result);
      api.multi_remove_handle(multi_, easy);
      api.easy_cleanup(easy);
      if (it != transfers_.end()) transfers_.erase(it);
    }
  }

 private:
  // Whether curl is set up; the multi handle is made then (a request sent
  // without one fails at the next poll).
  bool ready() {
    if (setUpDone_) return true;
    if (!setUp_.valid()) setUp_ = curlSetUp();
    if (setUp_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
    setUpDone_ = true;
    if (curl().ok)
      multi_ = curl().multi_init();
    else
      writeLog(LogLevel::Warning, "web: " + curl().error + "; no request can be sent");
    return true;
  }

  void send(const std::shared_ptr<WebRequest>& r, const ReplyLimit& limit, const WebHeaders& headers) {
    const std::string& url = r->url;
    const CurlApi& api = curl();
    CURL* easy = multi_ ? api.easy_init() : nullptr;
    if (!easy) {
      failed_.push_back(r);
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->request = r;
    t->maxBytes = limit.maxBytes > 0 ? std::min(limit.maxBytes, limits_.maxReplyBytes) : limits_.maxReplyBytes;
    t->linesWanted = limit.lines;
    std::string wire = encodeUrlChars(url);
    api.easy_setopt(easy, CURLOPT_URL, wire.c_str());
    api.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    api.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    api.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    api.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    api.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    api.easy_setopt(easy, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    // A reply of lines may be announced as longer than the bound: the lines
    // asked for are read and the rest never is, so only the bytes read count.
    if (limit.lines == 0) api.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->maxBytes));
    api.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(easy, CURLOPT_WRITEFUNCTION, onData);
    api.easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    api.easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorText);
    api.easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    api.easy_setopt(easy, CURLOPT_HEADERDATA, t.get());
    for (auto& [name, value] : headers) {
      // A line break would start a header of its own: such a header is not sent.
      if ((name + value).find_first_of("\r\n") != std::string::npos) continue;
      t->headers = api.slist_append(t->headers, (name + ": " + value).c_str());
    }
    if (t->headers) api.easy_setopt(easy, CURLOPT_HTTPHEADER, t->headers);
    if (api.multi_add_handle(multi_, easy) != CURLM_OK) {
      api.easy_cleanup(easy);
      failed_.push_back(r);
      return;
    }
    transfers_.emplace(easy, std::move(t));
  }

  void finish(CURL* easy, Transfer& t, CURLcode result) {
    WebRequest& r = *t.request;
    long status = 0;
    curl().easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    long requestBytes = 0;
    curl().easy_getinfo(easy, CURLINFO_REQUEST_SIZE, &requestBytes);
    r.status = status;
    r.sent = requestBytes > 0;
    r.body = std::move(t.body);
    r.replyHeaders = std::move(t.replyHeaders);
    if (t.enough) result = CURLE_OK;
    if (result != CURLE_OK) {
      if (t.tooLarge || result == CURLE_FILESIZE_EXCEEDED)
        r.error = "Reply larger than " + std::to_string(t.maxBytes) + " bytes";
      else if (t.errorText[0])
        r.error = t.errorText;
      else
        r.error = curl().easy_strerror(result);
    } else if (status >= 400) {
      r.error = std::to_string(status);
      if (const char* phrase = httpReasonPhrase(status); *phrase) r.error += std::string(" ") + phrase;
    }
    r.done = true;
  }

  WebLimits limits_;
  std::shared_future<void> setUp_;
  bool setUpDone_ = false;
  CURLM* multi_ = nullptr;  // made once curl is set up
  struct Waiting {
    std::shared_ptr<WebRequest> request;
    ReplyLimit limit;
    WebHeaders headers;
  };
  std::vector<Waiting> waiting_;
  std::map<CURL*, std::unique_ptr<Transfer>> transfers_;
  std::vector<std::shared_ptr<WebRequest>> failed_;
};

}  // namespace

std::unique_ptr<WebClient> makeLibcurlWeb(WebLimits limits) { return std::make_unique<CurlWeb>(limits); }

}  // namespace engine
