/*
 * Turns request paths into calls on the leaderboard store, the address functions and the flag
 * images. Each request's path is split while still escaped; the first piece selects a service or
 * hands the request to the fallback handler, and only then is a name or address piece decoded and
 * checked. All server threads share one Routes object, in which only the flag cache changes after
 * construction, under its own mutex. Errors in the input are answered here with a 4xx status,
 * while exceptions from the store pass through to the caller.
 */
#include "ServiceRoutes.h"

#include <charconv>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <vector>

#include "FlagBadge.h"
#include "Geo.h"

namespace services {

namespace {

// The raw path split at "/", empty pieces kept ("/a//b" -> "a", "", "b").
std::vector<std::string> rawSegments(const std::string& target) {
  // The result has at least one piece, since "" and "/" both give a single empty one. A trailing
  // slash adds an empty piece at the end, which geo accepts and the other routes do not.
  std::string path = target.substr(0, target.find('?'));
  std::vector<std::string> out;
  size_t start = path.empty() || path[0] != '/' ? 0 : 1;
  while (true) {
    size_t slash = path.find('/', start);
    // At the last piece `slash` is npos; the count is then huge and substr cuts it to the rest of
    // the string.
    out.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes one segment on its own, so an encoded "/" stays in it.
bool decodeSegment(const std::string& in, bool plusIsSpace, std::string& out) {
  // `in` and `out` must be different strings, as the output is cleared first. On failure `out`
  // holds whatever was decoded so far.
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      // An escape cut short, such as "%4" at the end, fails like one with wrong digits. "%2F"
      // gives 2 * 16 + 15 = 47, the code of "/".
      int hi = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
      int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return true;
}

bool sameCode(const std::string& given, const std::string& expected) {
  // An empty expected code matches nothing, so a code left unset closes its operation instead of
  // opening it to all.
  if (expected.empty() || given.size() != expected.size()) return false;
  // Every byte is looked at, so the time taken tells nothing about the code.
  unsigned diff = 0;
  for (size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i]);
  return diff == 0;
}

template <class Int>
bool parseDecimal(const std::string& s, Int& out) {
  if (s.empty() || s[0] == '+') return false;
  // The whole string must be a number in range: "12x" fails, and so does 2147483648 for an
  // int32_t. A leading minus is accepted, so callers that need a non-negative value check for it
  // themselves.
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

void text(HttpResponse& res, int status, const std::string& body) { res.text(status, body); }

// Valid UTF-8 (shortest forms, no surrogates) with no control character
// (C0, DEL, C1), so a name shown anywhere never moves a cursor or a line.
bool isCleanText(const std::string& s) {
  static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // Derives the number of continuation bytes from the lead byte. A stray continuation byte gives
    // 0 and is refused, as is a sequence that the string's end cuts short.
    size_t extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    if (extra == 0 || c > 0xf4 || i + extra >= s.size()) return false;
    // Keeps the payload bits of the lead byte: five, four or three of them for one, two or three
    // continuation bytes. For C3 A9 that leaves 3, and the loop makes it 3 * 64 + 41 = 233, which
    // is U+00E9.
    uint32_t cp = c & (0x3fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3fu);
    }
    // kLeast refuses overlong forms: C0 AF would decode to 0x2F, below the 0x80 that two bytes
    // must reach. The last test catches C1, whose characters take two bytes and so pass the
    // single-byte check above.
    if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || cp <= 0x9f) return false;
    i += extra + 1;
  }
  return true;
}

// Called by several threads at once. The store is held by reference and must outlive this object.
class Routes {
 public:
  Routes(LeaderboardStore& store, ServiceSettings settings, HttpHandler otherPaths)
      : store_(store), settings_(std::move(settings)), otherPaths_(std::move(otherPaths)) {}

  void handle(const HttpRequest& req, HttpResponse& res) {
    auto seg = rawSegments(req.path);
    bool service = !seg.empty() && (seg[0] == "lb" || seg[0] == "ip" || seg[0] == "geo" || seg[0] == "flags");
    // Paths that are not a service go on untouched, without the headers below. With no fallback
    // set they continue and end in a 404, unless the method is answered first.
    if (!service && otherPaths_) return otherPaths_(req, res);
    // Pages of any origin may read the services (the game in a browser);
    // a page isolated by COEP may load the flags.
    res.header("Access-Control-Allow-Origin", "*");
    res.header("Cross-Origin-Resource-Policy", "cross-origin");
    // Answers a browser's preflight before looking at the rest of the path, and echoes the headers
    // it asked for. The browser may remember the answer for up to a day.
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.contentType.clear();
      res.header("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
      if (auto asked = req.header("Access-Control-Request-Headers"); !asked.empty())
        res.header("Access-Control-Allow-Headers", asked);
      res.header("Access-Control-Max-Age", "86400");
      return;
    }
    // HEAD runs the same code as GET; libmicrohttpd leaves the body out when it sends the reply.
    if (req.method != "GET" && req.method != "HEAD") {
      res.header("Allow", "GET, HEAD, OPTIONS");
      return text(res, 405, "Method not allowed");
    }
    if (seg.size() >= 3 && seg[0] == "lb") return leaderboard(seg, res);
    if (seg.size() == 1 && seg[0] == "ip") return text(res, 200, req.remoteAddress);
    if ((seg.size() == 3 || (seg.size() == 4 && seg[3].empty())) && seg[0] == "geo" && seg[2] == "json")
      return geo(seg[1], res);
    if (seg.size() == 3 && seg[0] == "flags" && seg[1] == "png") return flag(seg[2], res);
    text(res, 404, "Not found");
  }

 private:
  void leaderboard(const std::vector<std::string>& seg, HttpResponse& res) {
    const std::string& code = seg[1];
    const std::string& op = seg[2];
    if (op == "add" && seg.size() == 5) {
      // The code is checked first, so a caller without it learns nothing about the other rules.
      if (!sameCode(code, settings_.privateCode)) return text(res, 403, "Wrong code");
      std::string name;
      if (!decodeSegment(seg[3], true, name)) return text(res, 400, "Bad escape in the name");
      if (name.empty()) return text(res, 400, "Empty name");
      // Counts decoded bytes, not characters: "%C3%A9" is one letter but counts as 2.
      if (name.size() > kMaxNameBytes) return text(res, 400, "Name too long");
      // The list below separates name and score with '|' and rows with a newline. A name holding
      // either would break its readers; the newline is caught by isCleanText.
      if (name.find('|') != std::string::npos) return text(res, 400, "Name holds '|'");
      if (!isCleanText(name)) return text(res, 400, "Name is not UTF-8 text without control characters");
      int32_t score = 0;
      if (!parseDecimal(seg[4], score)) return text(res, 400, "Score is not a 32-bit decimal");
      // Returns only once the row is committed, so "OK" means stored. If it throws, the server
      // answers 500.
      store_.set(name, score);
      return text(res, 200, "OK");
    }
    if (op == "pipe" && (seg.size() == 3 || seg.size() == 5)) {
      if (!sameCode(code, settings_.publicCode)) return text(res, 403, "Wrong code");
      // The defaults list every row. A range from the path may not be negative, so -1 stays
      // internal. For example, "/10/5" after "pipe" skips ten rows and returns the next five.
      int64_t offset = 0, count = -1;
      if (seg.size() == 5 && (!parseDecimal(seg[3], offset) || !parseDecimal(seg[4], count) || offset < 0 || count < 0))
        return text(res, 400, "Bad range");
      std::string body;
      for (auto& row : store_.list(offset, count)) {
        body += row.name;
        body += '|';
        body += std::to_string(row.score);
        body += '\n';
      }
      return text(res, 200, body);
    }
    text(res, 404, "Not found");
  }

  void geo(const std::string& rawIp, HttpResponse& res) {
    std::string ip;
    if (!decodeSegment(rawIp, false, ip) || !isIpAddress(ip)) return text(res, 400, "Not an IP address");
    // The doubled braces make a JSON object with one key, not an array.
    nlohmann::json reply = {{"ip", ip}};
    if (isLocalAddress(ip)) {
      reply["country_name"] = localCountry();
      res.contentType = "application/json";
      res.body = reply.dump();
      return;
    }
    reply["error"] = true;
    reply["reason"] = "No location known for this address";
    res.status = 404;
    res.contentType = "application/json";
    res.body = reply.dump();
  }

  std::string localCountry() {
    if (!settings_.localCountry.empty()) return settings_.localCountry;
    if (auto c = localeCountry()) return *c;
    return "Earth";  // a machine whose settings and locale name no country
  }

  void flag(const std::string& rawName, HttpResponse& res) {
    std::string name;
    if (!decodeSegment(rawName, false, name) || name.empty() || name.size() > kMaxNameBytes)
      return text(res, 400, "Bad flag name");
    // Holding a reference of its own keeps the image alive after the lock is released, even if
    // another thread empties the cache.
    std::shared_ptr<const std::string> png;
    {
      std::lock_guard lock(flagMutex_);
      if (auto it = flags_.find(name); it != flags_.end()) png = it->second;
    }
    if (!png) {
      // Made outside the lock, so that one new flag does not hold up requests for cached ones. Two
      // threads may make the same flag at once; the later one replaces the earlier in the map, and
      // both replies stay valid.
      png = std::make_shared<const std::string>(flagPng(name));
      std::lock_guard lock(flagMutex_);
      if (flags_.size() >= 1024) flags_.clear();  // names are few; this only bounds memory
      flags_[name] = png;
    }
    res.contentType = "image/png";
    res.sharedBody = std::move(png);
  }

  LeaderboardStore& store_;
  ServiceSettings settings_;
  HttpHandler otherPaths_;
  std::mutex flagMutex_;
  std::map<std::string, std::shared_ptr<const std::string>> flags_;
};

}  // namespace

HttpHandler serviceRoutes(LeaderboardStore& store, ServiceSettings settings, HttpHandler otherPaths) {
  // A std::function must be copyable, but Routes holds a mutex and cannot be copied. Through the
  // shared_ptr all copies of the handler use one object and one flag cache.
  auto routes = std::make_shared<Routes>(store, std::move(settings), std::move(otherPaths));
  return [routes](const HttpRequest& req, HttpResponse& res) { routes->handle(req, res); };
}

}  // namespace services
