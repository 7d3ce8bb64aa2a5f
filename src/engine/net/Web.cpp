/*
 * Builds and reads the text around web requests, and supplies a web client that needs no network.
 * OfflineWeb::get() only queues a request, and the next poll() marks it done with an error, so
 * callers see the same wait-then-fail course as with a real connection. The three escaping
 * functions differ in which characters they keep and in the case of their hex digits, so they are
 * not interchangeable. The header lookup and the status phrases serve code that handles replies.
 */
#include "engine/net/Web.h"

#include <cstring>

namespace engine {

// The size check comes first, so name[i] stays in range in the comparison loop. Only A-Z is
// folded, independent of locale. A header that is absent and one with an empty value both give "".
std::string WebRequest::replyHeader(std::string_view name) const {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
  for (auto& [key, value] : replyHeaders) {
    if (key.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; i < key.size() && same; ++i) same = lower(key[i]) == lower(name[i]);
    if (same) return value;
  }
  return "";
}

// The request is shared between the caller and pending_, and is still not done on return, so a
// routine waiting on it resumes only after a poll(). The limit and the headers play no part, as no
// reply ever comes.
std::shared_ptr<WebRequest> OfflineWeb::get(const std::string& url, const ReplyLimit&, const WebHeaders&) {
  auto r = std::make_shared<WebRequest>();
  r->url = url;
  pending_.push_back(r);
  return r;
}

// Status stays 0 and sent stays false, which tells callers that nothing reached a peer. Clearing
// the list drops only this client's references; callers keep their requests.
void OfflineWeb::poll() {
  for (auto& r : pending_) {
    r->done = true;
    r->error = "Cannot connect to destination host";
  }
  pending_.clear();
}

namespace {
// Takes an unsigned char so that bytes from 128 up give an index of 0 to 15 for each half. With
// kLower, 0x2F becomes "%2f".
void appendPercent(std::string& out, unsigned char c, const char* digits) {
  out += '%';
  out += digits[c >> 4];
  out += digits[c & 15];
}
constexpr const char* kLower = "0123456789abcdef";
constexpr const char* kUpper = "0123456789ABCDEF";
}  // namespace

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes: "a b/é" gives
// "a+b%2f%c3%a9".
std::string escapeURL(std::string_view text) {
  static constexpr const char* kEscaped = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
  std::string out;
  // Three output bytes per input byte is the worst case, so the string never grows while it is
  // filled.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c == ' ')
      out += '+';
    else if (c < 32 || c > 126 || std::strchr(kEscaped, c))
      appendPercent(out, c, kLower);
    else
      out += ch;
  }
  return out;
}

std::string escapePathSegment(std::string_view text) {
  // Dots are kept in ordinary text but not when they are all there is: "a.b" stays as it is, while
  // ".." becomes "%2E%2E". An empty text gives an empty result.
  bool onlyDots = !text.empty() && text.find_first_not_of('.') == std::string_view::npos;
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '~' || (c == '.' && !onlyDots);
    if (plain)
      out += ch;
    else
      appendPercent(out, c, kUpper);
  }
  return out;
}

// Meant for a whole URL: separators such as "/", "?" and "#" pass through, and since "%" does too,
// escapes already present are not encoded twice. "/a b%20c" becomes "/a%20b%20c".
std::string encodeUrlChars(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127 || std::strchr("<>\"\\^`{|}", c))
      appendPercent(out, c, kUpper);
    else
      out += ch;
  }
  return out;
}

// Returns string literals, so the result is never null and need not be freed.
const char* httpReasonPhrase(long status) {
  switch (status) {
    case 100:
      return "Continue";
    case 101:
      return "Switching Protocols";
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 303:
      return "See Other";
    case 304:
      return "Not Modified";
    case 307:
      return "Temporary Redirect";
    case 308:
      return "Permanent Redirect";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 402:
      return "Payment Required";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 406:
      return "Not Acceptable";
    case 407:
      return "Proxy Authentication Required";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 410:
      return "Gone";
    case 411:
      return "Length Required";
    case 412:
      return "Precondition Failed";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 418:
      return "I'm a teapot";
    case 421:
      return "Misdirected Request";
    case 422:
      return "Unprocessable Entity";
    case 425:
      return "Too Early";
    case 426:
      return "Upgrade Required";
    case 428:
      return "Precondition Required";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 451:
      return "Unavailable For Legal Reasons";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    case 505:
      return "HTTP Version Not Supported";
    case 507:
      return "Insufficient Storage";
    case 511:
      return "Network Authentication Required";
    default:
      return "";
  }
}

}  // namespace engine
