/*
 * Answers GET and HEAD requests from one folder, out of a memory cache shared with a background
 * thread that fills it ahead. A request's path is decoded and split, resolved to a real path that
 * must lie under the root, and then loaded. Each cached file holds its raw bytes, a tag made from
 * size and time, and a gzip form made at most once. mutex_ guards the cache and the offered
 * settings; file reading and compression happen outside it. Bodies are handed out as shared
 * pointers, so dropping a cache entry does not disturb an answer under way.
 */
#include "WebFiles.h"

#include "engine/core/Log.h"

#include <libdeflate.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace services {

namespace fs = std::filesystem;

namespace {

// Files past this are not served: the game's largest is a few megabytes.
constexpr uintmax_t kMaxFileBytes = 256u << 20;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path's pieces below the folder; false for what could climb out of it
// or name something else than it seems (an escaped NUL, a backslash).
bool relativePieces(const std::string& path, std::vector<std::string>& out) {
  std::string decoded;
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] != '%') {
      decoded += path[i];
      continue;
    }
    // An escape cut short, such as "%4" at the end, leaves a digit at -1 and the path is refused.
    int hi = i + 1 < path.size() ? hexValue(path[i + 1]) : -1;
    int lo = i + 2 < path.size() ? hexValue(path[i + 2]) : -1;
    if (hi < 0 || lo < 0) return false;
    decoded += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  // Checked after decoding, so "%2e%2e" is seen as ".." below and "%2F" splits like a plain slash.
  // Decoding happens once: "%252e" stays the literal text "%2e".
  if (decoded.empty() || decoded[0] != '/' || decoded.find('\0') != std::string::npos ||
      decoded.find('\\') != std::string::npos)
    return false;
  size_t start = 1;
  while (start <= decoded.size()) {
    size_t slash = decoded.find('/', start);
    if (slash == std::string::npos) slash = decoded.size();
    std::string piece = decoded.substr(start, slash - start);
    if (piece == "..") return false;
    // Empty and "." pieces drop out: "/a//b/./c" gives a, b, c, and "/" gives none, which means
    // the root itself.
    if (!piece.empty() && piece != ".") out.push_back(piece);
    start = slash + 1;
  }
  return true;
}

bool endsWith(const std::string& s, const char* tail) {
  size_t n = std::char_traits<char>::length(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Pictures are compressed already; the rest (text, wasm, packed data) shrinks.
bool worthCompressing(const std::string& type) {
  // rfind with position 0 is a starts-with test, so the charset after a type does not matter. SVG
  // and icon files are not listed and do get compressed.
  return type.rfind("image/png", 0) != 0 && type.rfind("image/jpeg", 0) != 0 && type.rfind("audio/", 0) != 0 &&
         type.rfind("font/woff", 0) != 0;
}

// Whether an Accept-Encoding value takes gzip ("gzip;q=0" refuses it).
bool acceptsGzip(const std::string& accept) {
  size_t start = 0;
  while (start < accept.size()) {
    size_t comma = accept.find(',', start);
    if (comma == std::string::npos) comma = accept.size();
    std::string item = accept.substr(start, comma - start);
    start = comma + 1;
    std::string name, params;
    size_t semi = item.find(';');
    name = item.substr(0, semi);
    if (semi != std::string::npos) params = item.substr(semi + 1);
    auto trim = [](std::string& s) {
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.erase(s.begin());
      while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
      for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    };
    trim(name);
    trim(params);
    // A "*" is not taken as gzip; such a client gets the raw bytes.
    if (name != "gzip" && name != "x-gzip") continue;
    if (params.rfind("q=", 0) == 0) {
      std::string q = params.substr(2);
      // "q=0.5" has a 5 and is accepted; "q=0.000" has nothing but zeros and dots and is refused.
      return q.find_first_not_of("0.") != std::string::npos;  // any non-zero digit
    }
    return true;
  }
  return false;
}

}  // namespace

// All but gzip is filled in before the entry enters the cache and stays as it is. gzip is written
// inside gzipOnce, so read it only after call_once on that flag has returned.
struct WebFiles::Entry {
  fs::file_time_type modified;
  uintmax_t size = 0;
  std::shared_ptr<const std::string> raw;
  std::string tag;
  std::once_flag gzipOnce;
  std::shared_ptr<const std::string> gzip;  // empty when it would not be smaller
};

WebFiles::WebFiles(const fs::path& root) {
  std::error_code ec;
  // The resolved form is needed because handle compares real paths with root_ piece by piece.
  root_ = fs::canonical(root, ec);
  if (ec || !fs::is_directory(root_, ec)) throw std::runtime_error("--web: \"" + root.string() + "\" is no folder");
  // Started last, since warm() reads root_ at once.
  warmer_ = std::thread([this] { warm(); });
}

WebFiles::~WebFiles() {
  // warm() looks at the flag between files, so the join waits for the file in hand to be finished.
  stopping_ = true;
  if (warmer_.joinable()) warmer_.join();
}

void WebFiles::warm() {
  std::error_code ec;
  int files = 0;
  for (fs::recursive_directory_iterator it(root_, ec), end; !ec && it != end && !stopping_; it.increment(ec)) {
    // Counts regular files only; those past the thousandth are left for their first request to
    // load.
    if (!it->is_regular_file(ec) || ++files > 1000) continue;
    std::string error;
    // handle loads by the resolved path too, so both arrive at the same cache key.
    fs::path real = fs::canonical(it->path(), ec);
    if (ec) continue;
    if (auto entry = load(real, error); entry && worthCompressing(contentType(real.filename().string())))
      std::call_once(entry->gzipOnce, [&] { compress(*entry); });
  }
}

// Leaves gzip empty when there is no compressor or no gain, and handle then sends the raw bytes.
// Call it through gzipOnce only.
void WebFiles::compress(Entry& entry) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(9);
  if (!c) return;
  std::string out(libdeflate_gzip_compress_bound(c, entry.raw->size()), '\0');
  size_t n = libdeflate_gzip_compress(c, entry.raw->data(), entry.raw->size(), out.data(), out.size());
  libdeflate_free_compressor(c);
  if (n > 0 && n < entry.raw->size()) {
    out.resize(n);
    entry.gzip = std::make_shared<const std::string>(std::move(out));
  }
}

std::string WebFiles::contentType(const std::string& file) {
  static const std::pair<const char*, const char*> kTypes[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".css", "text/css; charset=utf-8"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain; charset=utf-8"},
      {".ttf", "font/ttf"},
      {".woff2", "font/woff2"},
  };
  // The case of letters counts: "A.PNG" falls through to application/octet-stream.
  for (auto& [ending, type] : kTypes)
    if (endsWith(file, ending)) return type;
  return "application/octet-stream";
}

// Looks at the file's time and size on each call, so a replaced file is read again without a
// restart. Returns null with `error` set on failure. Two threads missing together may both read
// the file; the later one's entry stays in the cache.
std::shared_ptr<WebFiles::Entry> WebFiles::load(const fs::path& file, std::string& error) {
  std::error_code ec;
  auto modified = fs::last_write_time(file, ec);
  uintmax_t size = ec ? 0 : fs::file_size(file, ec);
  if (ec) {
    error = ec.message();
    return nullptr;
  }
  {
    std::lock_guard lock(mutex_);
    auto it = cache_.find(file.string());
    if (it != cache_.end() && it->second->modified == modified && it->second->size == size) return it->second;
  }
  if (size > kMaxFileBytes) {
    error = "file too large";
    return nullptr;
  }
  std::ifstream in(file, std::ios::binary);
  std::string bytes(size, '\0');
  // A file that shrank since its size was taken gives too few bytes and is refused, not cached in
  // part.
  if (!in.read(bytes.data(), static_cast<std::streamsize>(size)) || in.gcount() != static_cast<std::streamsize>(size)) {
    error = "cannot read it";
    return nullptr;
  }
  auto entry = std::make_shared<Entry>();
  entry->modified = modified;
  entry->size = size;
  entry->raw = std::make_shared<const std::string>(std::move(bytes));
  auto stamp = modified.time_since_epoch().count();
  // The quotes belong to the tag: size 5 and stamp 1700 give "5-1700" with them.
  entry->tag = "\"" + std::to_string(size) + "-" + std::to_string(stamp) + "\"";
  std::lock_guard lock(mutex_);
  auto& slot = cache_[file.string()];
  // The entry about to be replaced no longer counts towards the total.
  if (slot) cachedBytes_ -= slot->size;
  // A folder that keeps changing cannot grow the cache without end.
  if (cachedBytes_ + size > 4 * kMaxFileBytes) {
    cache_.clear();
    cachedBytes_ = 0;
  }
  // Looked up anew, because clear() above would leave `slot` dangling.
  cache_[file.string()] = entry;
  cachedBytes_ += size;
  return entry;
}

bool WebFiles::noneMatchHits(const std::string& header, const std::string& tag) {
  // "*", or a list of tags, each perhaps weak (W/"..."): a GET compares them
  // weakly, by the quoted part alone.
  auto opaque = [](std::string t) { return t.rfind("W/", 0) == 0 ? t.substr(2) : t; };
  // With the tag "5-1700", a header of W/"5-1700", "9-2" hits at its first item. Empty items
  // between commas are passed over.
  const std::string mine = opaque(tag);
  size_t at = 0;
  while (at < header.size()) {
    size_t end = header.find(',', at);
    if (end == std::string::npos) end = header.size();
    std::string one = header.substr(at, end - at);
    size_t from = one.find_first_not_of(" \t"), to = one.find_last_not_of(" \t");
    one = from == std::string::npos ? "" : one.substr(from, to - from + 1);
    if (one == "*" || (!one.empty() && opaque(one) == mine)) return true;
    at = end + 1;
  }
  return false;
}

void WebFiles::offerSettings(std::string toml) {
  std::lock_guard lock(mutex_);
  settings_ = std::make_shared<const std::string>(std::move(toml));
}

void WebFiles::handle(const HttpRequest& req, HttpResponse& res) {
  // Isolated, so the page may use threads (SharedArrayBuffer); its own files
  // are for its own origin only.
  res.header("Cross-Origin-Opener-Policy", "same-origin");
  res.header("Cross-Origin-Embedder-Policy", "require-corp");
  res.header("Cross-Origin-Resource-Policy", "same-origin");
  res.header("X-Content-Type-Options", "nosniff");
  if (req.method == "OPTIONS") {
    res.status = 204;
    res.contentType.clear();
    res.header("Allow", "GET, HEAD, OPTIONS");
    return;
  }
  if (req.method != "GET" && req.method != "HEAD") {
    res.header("Allow", "GET, HEAD, OPTIONS");
    return res.text(405, "Method not allowed");
  }
  std::vector<std::string> pieces;
  if (!relativePieces(req.path, pieces)) return res.text(400, "Bad path");
  fs::path file = root_;
  for (auto& p : pieces) file /= p;
  // back() needs a path that is not empty, which relativePieces has made sure of.
  if (req.path.back() == '/') file /= "index.html";
  std::error_code ec;
  fs::path real = fs::canonical(file, ec);
  // Reached only when the path does not resolve, so a popit.toml in the folder wins over the
  // offered one.
  if (ec && req.path == "/popit.toml") {
    // The page's settings, when the folder has none of its own: these services' codes.
    std::shared_ptr<const std::string> offered;
    {
      std::lock_guard lock(mutex_);
      offered = settings_;
    }
    if (offered) {
      res.contentType = "application/toml";
      res.header("Cache-Control", "no-store");
      res.sharedBody = std::move(offered);
      return;
    }
  }
  // A link inside the folder may point out of it: what it leads to must be inside.
  auto [rootEnd, realAt] = std::mismatch(root_.begin(), root_.end(), real.begin(), real.end());
  // Compared by whole pieces: with the root /srv/web, a real path of /srv/web2/x differs at the
  // last piece and gets 404, where a comparison of text prefixes would let it through.
  if (ec || rootEnd != root_.end()) return res.text(404, "Not found");
  if (fs::is_directory(real, ec)) {
    // "/maps" is sent on to "/maps/", so that relative links in its index.html resolve below the
    // folder.
    res.status = 301;
    // One leading slash: "//host/" would send the browser to another host.
    size_t from = std::min(req.path.find_first_not_of('/'), req.path.size());
    res.header("Location", "/" + req.path.substr(from) + "/");
    res.contentType.clear();
    return;
  }
  if (!fs::is_regular_file(real, ec)) return res.text(404, "Not found");
  std::string error;
  auto entry = load(real, error);
  if (!entry) {
    engine::writeLog(engine::LogLevel::Error, "--web: " + real.string() + ": " + error);
    return res.text(500, "Cannot read the file");
  }

  res.contentType = contentType(real.filename().string());
  // The browser may keep a copy but must ask again before using it; the ETag makes that a short
  // 304.
  res.header("Cache-Control", "no-cache");
  std::shared_ptr<const std::string> body = entry->raw;
  std::string tag = entry->tag;
  if (worthCompressing(res.contentType)) {
    // Sent with the raw form as well, so a shared cache keeps the two forms apart.
    res.header("Vary", "Accept-Encoding");
    if (acceptsGzip(req.header("Accept-Encoding"))) {
      // Waits if the warming thread is compressing this same entry.
      std::call_once(entry->gzipOnce, [&] { compress(*entry); });
      if (entry->gzip) {
        body = entry->gzip;
        // Put before the closing quote: "5-1700" becomes "5-1700-gz". The two forms differ in
        // their bytes, so they must not share a strong tag.
        tag.insert(tag.size() - 1, "-gz");
        res.header("Content-Encoding", "gzip");
      }
    }
  }
  // Set before the 304 return, so that answer carries the tag as well.
  res.header("ETag", tag);
  if (noneMatchHits(req.header("If-None-Match"), tag)) {
    res.status = 304;
    res.contentType.clear();
    return;
  }
  res.sharedBody = std::move(body);
}

}  // namespace services
