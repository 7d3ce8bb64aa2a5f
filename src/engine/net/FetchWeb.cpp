// The browser's web client: emscripten's fetch, polled once a frame like the
// curl client, with its time-out and its bound on a reply's size.
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "engine/net/Web.h"

namespace engine {

namespace {

// Fetches http and https replies through the browser and hands them over at the caller's frame
// poll. get() starts a fetch whose userData points at a Transfer; the callbacks store the outcome
// there and set `finished`, and poll() alone moves it into the WebRequest and drops the Transfer.
// `fetch` is non-null only while a handle is open, so whoever closes it clears the pointer first.
// The Transfer must outlive its fetch, or have userData cleared before the fetch is closed.
struct Transfer {
  std::shared_ptr<WebRequest> request;
  emscripten_fetch_t* fetch = nullptr;
  size_t maxBytes = 0;
  size_t linesWanted = 0;
  bool finished = false;
  bool tooLarge = false;
  long status = 0;
  std::string body;
  std::string statusText;
  std::vector<std::string> headerTexts;  // name, value, ...: kept while the fetch runs
  std::vector<const char*> headerPointers;
  WebHeaders replyHeaders;
};

// The reply's header lines ("name: value\r\n" each), a bounded few.
WebHeaders responseHeaders(emscripten_fetch_t* f) {
  WebHeaders out;
  size_t length = emscripten_fetch_get_response_headers_length(f);
  if (length == 0 || length > 64 * 1024) return out;
  // One byte more than the length, for the terminating zero the browser call writes; the resize
  // below drops it again.
  std::string text(length + 1, '\0');
  emscripten_fetch_get_response_headers(f, text.data(), text.size());
  text.resize(length);
  size_t start = 0;
  while (start < text.size() && out.size() < 64) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    // After a last line without a newline this lands one past the text's size, which ends the
    // loop.
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    size_t v = line.find_first_not_of(" \t", colon + 1);
    out.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
  }
  return out;
}

// Both outcomes end here. Everything wanted is copied out first, because closing the fetch frees
// `f` and its data. A body is kept only on success, so an HTTP error leaves just its status and
// headers.
void finish(emscripten_fetch_t* f, bool ok) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->finished) return;
  t->status = f->status;
  t->statusText = f->statusText;
  t->replyHeaders = responseHeaders(f);
  if (ok && f->data && !t->tooLarge) {
    if (size_t(f->numBytes) > t->maxBytes)
      t->tooLarge = true;
    else
      t->body.assign(f->data, size_t(f->numBytes));
  }
  // Set before the close, so that a callback raised by closing returns at the check above instead
  // of closing twice.
  t->finished = true;
  t->fetch = nullptr;
  emscripten_fetch_close(f);
}

void onSuccess(emscripten_fetch_t* f) { finish(f, true); }
void onError(emscripten_fetch_t* f) { finish(f, false); }

void onProgress(emscripten_fetch_t* f) {
  auto* t = static_cast<Transfer*>(f->userData);
  if (!t || t->finished) return;
  // The announced or the received size past the bound stops the transfer.
  if (f->totalBytes > t->maxBytes || f->dataOffset + f->numBytes > t->maxBytes) {
    t->tooLarge = true;
    t->finished = true;
    t->fetch = nullptr;
    // Closing an unfinished fetch calls its error callback; with no userData, finish() returns at
    // once and leaves the close to this function.
    f->userData = nullptr;
    emscripten_fetch_close(f);
  }
}

class FetchWeb : public WebClient {
 public:
  explicit FetchWeb(WebLimits limits) : limits_(limits) {}
  // The Transfers die with the client, so each open fetch loses its pointer to one before it is
  // closed.
  ~FetchWeb() override {
    for (auto& t : transfers_)
      if (t->fetch) {
        t->fetch->userData = nullptr;
        emscripten_fetch_close(t->fetch);
      }
  }

  using WebClient::get;
  std::shared_ptr<WebRequest> get(const std::string& url, const ReplyLimit& limit, const WebHeaders& headers) override {
    auto r = std::make_shared<WebRequest>();
    r->url = url;
    auto t = std::make_unique<Transfer>();
    t->request = r;
    // A limit of 0 means the client's own bound, and a larger one is cut down to it.
    t->maxBytes = limit.maxBytes > 0 ? std::min(limit.maxBytes, limits_.maxReplyBytes) : limits_.maxReplyBytes;
    t->linesWanted = limit.lines;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      t->finished = true;  // only web addresses, as on the desktop
    } else {
      emscripten_fetch_attr_t attr;
      emscripten_fetch_attr_init(&attr);
      std::strcpy(attr.requestMethod, "GET");
      attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
      attr.timeoutMSecs = unsigned(limits_.totalTimeoutMs);
      attr.onsuccess = onSuccess;
      attr.onerror = onError;
      attr.onprogress = onProgress;
      attr.userData = t.get();
      for (auto& [name, value] : headers) {
        t->headerTexts.push_back(name);
        t->headerTexts.push_back(value);
      }
      if (!t->headerTexts.empty()) {
        // Pointers are taken only once all the strings are in: a growing vector moves its strings,
        // which would leave earlier pointers dangling. The list ends with a null.
        for (auto& h : t->headerTexts) t->headerPointers.push_back(h.c_str());
        t->headerPointers.push_back(nullptr);
        attr.requestHeaders = t->headerPointers.data();
      }
      t->fetch = emscripten_fetch(&attr, url.c_str());
      // Status stays 0, so the next poll() reports this as a failed connection.
      if (!t->fetch) t->finished = true;
    }
    transfers_.push_back(std::move(t));
    return r;
  }

  void poll() override {
    for (size_t i = 0; i < transfers_.size();) {
      Transfer& t = *transfers_[i];
      if (!t.finished) {
        ++i;
        continue;
      }
      WebRequest& r = *t.request;
      r.done = true;
      r.status = t.status;
      // A transfer stopped by onProgress still has status 0, though a reply had begun to arrive;
      // hence the second test.
      r.sent = t.status != 0 || t.tooLarge;
      r.replyHeaders = std::move(t.replyHeaders);
      if (t.tooLarge && t.linesWanted == 0) {
        r.error = "Reply larger than " + std::to_string(t.maxBytes) + " bytes";
      } else if (t.status == 0) {
        // The browser says no more than this, whether offline, timed out or refused by the origin rules.
        r.error = "Cannot connect to destination host (offline, timed out, or the service does not allow this page)";
      } else if (t.status >= 400) {
        r.error = std::to_string(t.status);
        if (const char* phrase = httpReasonPhrase(t.status); *phrase) r.error += std::string(" ") + phrase;
      } else {
        r.body = std::move(t.body);
        // The browser has the whole reply by now; the caller wants its first lines only.
        if (t.linesWanted > 0) {
          size_t at = 0, lines = 0;
          while (lines < t.linesWanted && (at = r.body.find('\n', at)) != std::string::npos) ++at, ++lines;
          // For two lines of "a\nb\nc", `at` goes 2, then 4, and "a\nb\n" remains. With fewer
          // newlines than asked for, the whole body stays.
          if (lines == t.linesWanted) r.body.resize(at);
        }
      }
      // The next transfer slides into place `i`, so the index is not advanced here.
      transfers_.erase(transfers_.begin() + long(i));
    }
  }

 private:
  WebLimits limits_;
  std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace

std::unique_ptr<WebClient> makeFetchWeb(WebLimits limits) { return std::make_unique<FetchWeb>(limits); }

}  // namespace engine
