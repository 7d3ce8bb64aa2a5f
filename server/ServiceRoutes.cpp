/*
 * Answers the HTTP paths under lb, ip, geo and flags, and hands other paths to a second handler
 * when one was given. A request is split into raw segments first and decoded piece by piece later,
 * so an escaped slash cannot change which route it takes. Leaderboard requests pass a per-client
 * token bucket, then a code check, then validation; an add is queued in the store and answered
 * later from its callback, while lists come from the store's latest snapshot. The buckets and the
 * flag cache outlive a request and have a mutex each, and the two are never held together.
 */
#include "ServiceRoutes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <unordered_map>
#include <vector>

#include "CountryNames.h"
#include "FlagBadge.h"
#include "Geo.h"

namespace services {

namespace {

// The raw path split at "/", empty pieces kept ("/a//b" -> "a", "", "b").
std::vector<std::string> rawSegments(const std::string& target) {
  std::string path = target.substr(0, target.find('?'));
  std::vector<std::string> out;
  // The result always has at least one piece: both "" and "/" give a single empty one. A trailing
  // slash adds an empty last piece, which the geo route allows for.
  size_t start = path.empty() || path[0] != '/' ? 0 : 1;
  while (true) {
    size_t slash = path.find('/', start);
    // At the last piece `slash` is npos, and the huge length that results is cut by substr to the
    // end of the path.
    out.push_back(path.substr(start, slash - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

// The value 0 to 15 of a hex digit in either case, or -1, which decodeSegment also uses for a
// digit beyond the end of the text.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decodes one segment on its own, so an encoded "/" stays in it.
bool decodeSegment(const std::string& in, bool plusIsSpace, std::string& out) {
  // On a false return `out` may hold the part decoded so far, so callers use it only after true.
  out.clear();
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (c == '%') {
      int hi = i + 1 < in.size() ? hexValue(in[i + 1]) : -1;
      int lo = i + 2 < in.size() ? hexValue(in[i + 2]) : -1;
      if (hi < 0 || lo < 0) return false;
      // "%2F" gives 2 * 16 + 15 = 47, the slash. The result is not decoded again, so "%252F" ends
      // as the text "%2F".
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
  // An unset code matches nothing, not even an empty segment; without this test an empty setting
  // would open its route to a path such as "/lb//pipe".
  if (expected.empty() || given.size() != expected.size()) return false;
  // Every byte is looked at, so the time taken tells nothing about the code.
  unsigned diff = 0;
  for (size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i]) ^ static_cast<unsigned char>(expected[i]);
  return diff == 0;
}

template <class Int>
bool parseDecimal(const std::string& s, Int& out) {
  // The whole text has to be one number that fits Int: "-5" passes, while "", "+5", "12x" and a
  // value out of range fail. An absent header reads as empty here and so fails too.
  if (s.empty() || s[0] == '+') return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

void text(HttpResponse& res, int status, const std::string& body) { res.text(status, body); }

// Valid UTF-8 (shortest forms, no surrogates) with no control character
// (C0, DEL, C1), so a name shown anywhere never moves a cursor or a line.
bool isCleanText(const std::string& s) {
  // The least code point that needs 1, 2 or 3 bytes after the lead; a smaller one was written
  // longer than necessary. C0 80 decodes to 0, below 0x80, and is refused.
  static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra = c >= 0xf0 ? 3 : c >= 0xe0 ? 2 : c >= 0xc0 ? 1 : 0;
    // Refuses a continuation byte in lead position, a lead beyond the Unicode range and a sequence
    // cut off by the end of the text. The last test also keeps the loop below inside the string.
    if (extra == 0 || c > 0xf4 || i + extra >= s.size()) return false;
    // The mask keeps the lead's payload: 5, 4 or 3 bits for 1, 2 or 3 more bytes. For C3 A9 that
    // is 3, then 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = c & (0x3fu >> extra);
    for (size_t k = 1; k <= extra; ++k) {
      auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xc0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3fu);
    }
    if (cp < kLeast[extra] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff) || cp <= 0x9f) return false;
    i += extra + 1;
  }
  return true;
}

class Routes {
 public:
  Routes(LeaderboardStore& store, ServiceSettings settings, HttpHandler otherPaths)
      : store_(store), settings_(std::move(settings)), otherPaths_(std::move(otherPaths)) {}

  void handle(const HttpRequest& req, HttpResponse& res) {
    // Never empty, so seg[0] can be read whenever the later tests need it. Without a second
    // handler an unknown path goes on to the 404 at the end.
    auto seg = rawSegments(req.path);
    bool service = !seg.empty() && (seg[0] == "lb" || seg[0] == "ip" || seg[0] == "geo" || seg[0] == "flags");
    if (!service && otherPaths_) return otherPaths_(req, res);
    // Pages of any origin may read the services (the game in a browser);
    // a page isolated by COEP may load the flags.
    res.header("Access-Control-Allow-Origin", "*");
    res.header("Cross-Origin-Resource-Policy", "cross-origin");
    // A browser's preflight is answered before any route is looked at, so it costs no token from
    // the client's bucket and needs no code.
    if (req.method == "OPTIONS") {
      res.status = 204;
      res.contentType.clear();
      res.header("Access-Control-Allow-Methods", "GET, HEAD, OPTIONS");
      if (auto asked = req.header("Access-Control-Request-Headers"); !asked.empty())
        res.header("Access-Control-Allow-Headers", asked);
      res.header("Access-Control-Expose-Headers", "Idempotency-Key");
      res.header("Access-Control-Max-Age", "86400");
      return;
    }
    if (req.method != "GET" && req.method != "HEAD") {
      res.header("Allow", "GET, HEAD, OPTIONS");
      return text(res, 405, "Method not allowed");
    }
    // A shorter lb path falls through to the plain 404 below, without the bucket or the log line.
    if (seg.size() >= 3 && seg[0] == "lb") return leaderboard(req, seg, res);
    // Behind the front, the address of the player it names.
    if (seg.size() == 1 && seg[0] == "ip") return text(res, 200, clientOf(req));
    if ((seg.size() == 3 || (seg.size() == 4 && seg[3].empty())) && seg[0] == "geo" && seg[2] == "json")
      return geo(seg[1], res);
    if (seg.size() == 3 && seg[0] == "flags" && seg[1] == "png") return flag(seg[2], res);
    text(res, 404, "Not found");
  }

 private:
  // One status, one short body and one line in the log saying why.
  void refuse(HttpResponse& res, const std::string& client, int status, const std::string& body,
              const std::string& why = "") {
    std::fprintf(stderr, "popit-services: leaderboard refused %d to %s: %s\n", status, client.c_str(),
                 (why.empty() ? body : why).c_str());
    res.text(status, body);
  }

  // The client's address: the connection's, or behind the trusted front
  // the one it appended to X-Forwarded-For.
  std::string clientOf(const HttpRequest& req) const {
    // The header is read only on a connection from the configured proxy, since anyone else could
    // write what they like in it. With no proxy configured it is never read.
    if (settings_.trustedProxy.empty() || req.remoteAddress != settings_.trustedProxy) return req.remoteAddress;
    std::string forwarded = req.header("X-Forwarded-For");
    // Of "a, b" only "b" counts: entries before the last comma may have come from the client
    // itself. If the last one is not an IP address, the connection's own address stands in.
    std::string last = forwarded.substr(forwarded.rfind(',') == std::string::npos ? 0 : forwarded.rfind(',') + 1);
    size_t b = last.find_first_not_of(' '), e = last.find_last_not_of(' ');
    last = b == std::string::npos ? "" : last.substr(b, e - b + 1);
    return isIpAddress(last) ? last : req.remoteAddress;
  }

  // Takes a token from the client's bucket; the seconds until the next one
  // when it is empty.
  std::optional<int> rateLimited(const std::string& client) {
    using Clock = std::chrono::steady_clock;
    // The steady clock keeps a change of the system's time from filling or draining buckets.
    double now = std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
    std::lock_guard lock(bucketMutex_);
    if (buckets_.size() > 100000) {
      // Buckets that have filled up again are the same as new ones.
      for (auto it = buckets_.begin(); it != buckets_.end();)
        it = now - it->second.at >= settings_.requestsBurst / settings_.requestsPerSecond ? buckets_.erase(it) : ++it;
    }
    // A known client keeps its bucket; a new one starts full, so its first burst passes at once.
    auto [it, fresh] = buckets_.try_emplace(client, Bucket{settings_.requestsBurst, now, false});
    Bucket& b = it->second;
    // Refill is worked out on arrival from the time passed and capped at the burst, so no timer is
    // needed and a long pause saves up no more than one burst.
    b.tokens = std::min(settings_.requestsBurst, b.tokens + (now - b.at) * settings_.requestsPerSecond);
    b.at = now;
    if (b.tokens >= 1) {
      b.tokens -= 1;
      // A request let through ends the flood, so the next time the bucket runs dry is logged
      // again.
      b.told = false;
      return std::nullopt;
    }
    // With 0.5 tokens left and 0.25 a second, (1 - 0.5) / 0.25 gives 2 seconds. The result is
    // returned negative when this flood was already logged; keeping it at 1 or more makes the sign
    // readable.
    int wait = static_cast<int>(std::ceil((1 - b.tokens) / settings_.requestsPerSecond));
    // One log line per flood, not per request.
    if (b.told) return -std::max(1, wait);
    b.told = true;
    return std::max(1, wait);
  }

  void leaderboard(const HttpRequest& req, const std::vector<std::string>& seg, HttpResponse& res) {
    const std::string client = clientOf(req);
    // The token is taken before the code is compared, so guesses at a code are slowed like any
    // other request.
    if (auto wait = rateLimited(client)) {
      res.header("Retry-After", std::to_string(std::abs(*wait)));
      if (*wait > 0) return refuse(res, client, 429, "Too many requests");
      return text(res, 429, "Too many requests");
    }
    const std::string& code = seg[1];
    const std::string& op = seg[2];
    // The path is /lb/code/add/name/score. The code is compared as it was sent, without
    // percent-decoding.
    if (op == "add" && seg.size() == 5) {
      if (!sameCode(code, settings_.privateCode)) return refuse(res, client, 403, "Wrong code");
      std::string raw;
      if (!decodeSegment(seg[3], true, raw)) return refuse(res, client, 400, "Bad escape in the name");
      if (raw.empty()) return refuse(res, client, 400, "Empty name");
      if (raw.size() > kMaxNameBytes) return refuse(res, client, 400, "Name too long");
      // This has to come before the country lookup, whose refusal prints the name in the log: a
      // line break in it would forge a log line.
      if (!isCleanText(raw)) return refuse(res, client, 400, "Name is not UTF-8 text without control characters");
      auto name = canonicalCountryName(raw);
      if (!name) return refuse(res, client, 400, "Not a country", "not a country: \"" + raw + "\"");
      LeaderboardStore::Add add;
      add.name = *name;
      if (!parseDecimal(seg[4], add.score)) return refuse(res, client, 400, "Score is not a 32-bit decimal");
      std::string base = req.header("Leaderboard-Base"), key = req.header("Idempotency-Key");
      // Either header alone brings in the keyed form, and then both must be valid: a key without a
      // base is refused, not taken as a plain total.
      if (!base.empty() || !key.empty()) {
        int32_t b = 0;
        if (!parseDecimal(base, b)) return refuse(res, client, 400, "Leaderboard-Base is not a 32-bit decimal");
        if (!isKey(key)) return refuse(res, client, 400, "Idempotency-Key wants 1 to 128 letters, digits, - or _");
        // In 64 bits, because two 32-bit values can lie up to 4294967295 apart. A difference of 0
        // is accepted.
        int64_t pops = int64_t{add.score} - b;
        if (pops < 0) return refuse(res, client, 400, "Score below Leaderboard-Base");
        if (pops > settings_.maxAdd) return refuse(res, client, 400, "Too many pops in one add");
        add.base = b;
        add.key = key;
      } else if (int64_t{add.score} - store_.score(add.name) > settings_.maxAdd) {
        // Without a base the jump is measured from the row's score as of the last commit, so adds
        // still queued are not counted.
        return refuse(res, client, 400, "Too many pops in one add");
      }
      auto reply = res.later();
      // The callback runs on the store's thread after this method has returned, so it holds copies
      // and touches neither `req` nor `res`.
      store_.add(std::move(add), [reply, key, client](LeaderboardStore::Outcome outcome) {
        HttpResponse r;
        // The answer is a new response, without the headers that handle() put on `res`, so a page
        // of another origin could not read it unless they were set again.
        r.header("Access-Control-Allow-Origin", "*");
        r.header("Cross-Origin-Resource-Policy", "cross-origin");
        // Nothing was stored in this case, so the client can send the same add again. Stored and
        // Repeated both answer 200: a retry whose first answer got lost looks like a success.
        if (outcome == LeaderboardStore::Outcome::Unavailable) {
          r.header("Retry-After", "1");
          std::fprintf(stderr, "popit-services: leaderboard refused 503 to %s: the database is not answering\n",
                       client.c_str());
          r.text(503, "Leaderboard unavailable");
        } else {
          // The key comes back: this service adds a keyed add once.
          if (!key.empty()) {
            r.header("Idempotency-Key", key);
            r.header("Access-Control-Expose-Headers", "Idempotency-Key");
          }
          r.text(200, "OK");
        }
        reply(std::move(r));
      });
      return;
    }
    if (op == "pipe" && (seg.size() == 3 || seg.size() == 5)) {
      if (!sameCode(code, settings_.publicCode)) return refuse(res, client, 403, "Wrong code");
      int64_t offset = 0, count = -1;
      if (seg.size() == 5 && (!parseDecimal(seg[3], offset) || !parseDecimal(seg[4], count) || offset < 0 || count < 0))
        return refuse(res, client, 400, "Bad range");
      // Holding this pointer keeps the rows of one commit in place while the body is built, even
      // if the store publishes newer ones meanwhile.
      auto rows = store_.snapshot();
      res.contentType = "text/plain; charset=utf-8";
      if (seg.size() == 3) {
        // The full list is text built once per snapshot and shared by its readers, not put
        // together per request.
        res.sharedBody = rows->text;
        return;
      }
      std::string body;
      // Offset 2 and count 3 give rows 2, 3 and 4. Comparing `i - offset` avoids the sum offset +
      // count, which could overflow; an offset past the end gives an empty body.
      for (int64_t i = offset; i < static_cast<int64_t>(rows->rows.size()) && i - offset < count; ++i) {
        auto& row = rows->rows[static_cast<size_t>(i)];
        body += row.name;
        body += '|';
        body += std::to_string(row.score);
        body += '\n';
      }
      return text(res, 200, body);
    }
    refuse(res, client, 404, "Not found");
  }

  // The key is sent back in a response header, so the narrow alphabet also keeps line breaks out
  // of it.
  static bool isKey(const std::string& key) {
    if (key.empty() || key.size() > 128) return false;
    for (char c : key)
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
  }

  void geo(const std::string& rawIp, HttpResponse& res) {
    std::string ip;
    // Here and for flags a "+" stays a plus; only the add route reads it as a space.
    if (!decodeSegment(rawIp, false, ip) || !isIpAddress(ip)) return text(res, 400, "Not an IP address");
    nlohmann::json reply = {{"ip", ip}};
    if (isLocalAddress(ip)) {
      reply["country_name"] = localCountry();
      res.contentType = "application/json";
      res.body = reply.dump();
      return;
    }
    // Only local addresses get a country. Any other valid one gets a 404 whose body is still JSON,
    // for callers that parse it.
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
    std::shared_ptr<const std::string> png;
    {
      std::lock_guard lock(flagMutex_);
      if (auto it = flags_.find(name); it != flags_.end()) png = it->second;
    }
    if (!png) {
      // Drawn with the lock released, so a slow image does not hold up other flags. Two requests
      // for one new name may both draw it; the later one stays in the cache.
      png = std::make_shared<const std::string>(flagPng(name));
      std::lock_guard lock(flagMutex_);
      // Clearing drops only the cache's references: an image still being sent lives on through its
      // own shared pointer.
      if (flags_.size() >= 1024) flags_.clear();  // names are few; this only bounds memory
      flags_[name] = png;
    }
    res.contentType = "image/png";
    res.sharedBody = std::move(png);
  }

  // Held by reference, so the store has to outlive every copy of the handler.
  LeaderboardStore& store_;
  ServiceSettings settings_;
  HttpHandler otherPaths_;
  struct Bucket {
    double tokens;
    double at;  // seconds, steady clock
    bool told;  // its emptiness has been logged
  };
  std::mutex bucketMutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::mutex flagMutex_;
  std::map<std::string, std::shared_ptr<const std::string>> flags_;
};

}  // namespace

HttpHandler serviceRoutes(LeaderboardStore& store, ServiceSettings settings, HttpHandler otherPaths) {
  // Routes holds mutexes and cannot be copied; through the shared pointer all copies of the
  // handler use the same buckets and flag cache.
  auto routes = std::make_shared<Routes>(store, std::move(settings), std::move(otherPaths));
  return [routes](const HttpRequest& req, HttpResponse& res) { routes->handle(req, res); };
}

}  // namespace services
