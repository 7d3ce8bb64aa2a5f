#include "engine/store/Salvage.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <vector>

#include "engine/store/Sqlite.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

using Rows = std::map<std::string, PreferenceStore::Value>;

// A row as the store writes it, or nothing when the type and value disagree.
bool toValue(const std::string& type, bool isInt, int64_t i, const std::string& text, PreferenceStore::Value& out) {
  if (type == "int" && isInt) {
    if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(i);
    return true;
  }
  if (type == "text" && !isInt) {
    out = text;
    return true;
  }
  return false;
}

// Reads rows in key order (or backwards) until the end or the first page
// SQLite cannot read. Returns whether it reached the end.
bool scan(const SqliteDb& db, bool backwards, Rows& rows, int& added) {
  SqliteStatement s;
  const char* sql = backwards ? "SELECT key, type, value, typeof(value) = 'integer' FROM prefs ORDER BY key DESC"
                              : "SELECT key, type, value, typeof(value) = 'integer' FROM prefs ORDER BY key";
  if (s.prepare(db, sql) != SQLITE_OK) return false;
  int rc;
  while ((rc = s.step()) == SQLITE_ROW) {
    std::string key = s.text(0);
    // Going back, the rows from here on were read going forward.
    if (backwards && rows.count(key)) return true;
    PreferenceStore::Value v;
    bool isInt = s.int32(3) != 0;
    if (toValue(s.text(1), isInt, isInt ? s.int64(2) : 0, isInt ? std::string() : s.text(2), v) &&
        rows.emplace(std::move(key), std::move(v)).second)
      ++added;
  }
  return rc == SQLITE_DONE;
}

// --- The file's pages, read without SQLite --------------------------------

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint32_t be16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// SQLite's variable-length integer: 7 bits a byte, big end first, the ninth byte whole.
bool varint(const uint8_t* p, const uint8_t* end, uint64_t& v, size_t& len) {
  v = 0;
  for (size_t i = 0; i < 9; ++i) {
    if (p + i >= end) return false;
    if (i == 8) {
      v = (v << 8) | p[i];
      len = 9;
      return true;
    }
    v = (v << 7) | (p[i] & 0x7f);
    if (!(p[i] & 0x80)) {
      len = i + 1;
      return true;
    }
  }
  return false;
}

class PageFile {
 public:
  bool load(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    auto size = static_cast<uint64_t>(in.tellg());
    // A store is a few megabytes; a file far larger is no store to read whole.
    if (size < 512 || size > (uint64_t(1) << 30)) return false;
    in.seekg(0);
    bytes_.resize(size);
    if (!in.read(reinterpret_cast<char*>(bytes_.data()), std::streamsize(size))) return false;
    // A torn header says nothing true: then SQLite's defaults, and no free list.
    headerIntact_ = std::memcmp(bytes_.data(), "SQLite format 3", 16) == 0;
    uint32_t ps = be16(&bytes_[16]);
    if (ps == 1) ps = 65536;
    if (!headerIntact_ || ps < 512 || ps > 65536 || (ps & (ps - 1)) != 0) ps = 4096;
    pageSize_ = ps;
    uint32_t reserved = headerIntact_ ? bytes_[20] : 0;
    usable_ = pageSize_ > reserved + 480 ? pageSize_ - reserved : pageSize_;
    pages_ = uint32_t(bytes_.size() / pageSize_);
    return pages_ > 0;
  }
  uint32_t pages() const { return pages_; }
  uint32_t usable() const { return usable_; }
  const uint8_t* page(uint32_t n) const {
    return n >= 1 && n <= pages_ ? bytes_.data() + size_t(n - 1) * pageSize_ : nullptr;
  }

  // The pages of the free list, which may still hold deleted rows.
  std::set<uint32_t> freePages() const {
    std::set<uint32_t> out;
    uint32_t trunk = headerIntact_ ? be32(&bytes_[32]) : 0;
    while (trunk && !out.count(trunk) && out.size() <= pages_) {
      const uint8_t* t = page(trunk);
      if (!t) break;
      out.insert(trunk);
      uint32_t count = be32(t + 4);
      if (count > usable_ / 4 - 2) break;
      for (uint32_t i = 0; i < count; ++i) out.insert(be32(t + 8 + 4 * i));
      trunk = be32(t);
    }
    return out;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t pageSize_ = 4096, usable_ = 4096, pages_ = 0;
  bool headerIntact_ = false;
};

// The payload of one cell of an index page, its overflow pages followed.
bool cellPayload(const PageFile& f, const uint8_t* page, uint32_t offset, std::vector<uint8_t>& out) {
  const uint32_t u = f.usable();
  if (offset >= u) return false;
  const uint8_t* p = page + offset;
  const uint8_t* end = page + u;
  uint64_t size;
  size_t len;
  if (!varint(p, end, size, len) || size > (uint64_t(1) << 28)) return false;
  p += len;
  // How much of an index cell stays on its page (the file format's rule).
  const uint64_t maxLocal = (uint64_t(u) - 12) * 64 / 255 - 23;
  const uint64_t minLocal = (uint64_t(u) - 12) * 32 / 255 - 23;
  uint64_t local = size;
  if (size > maxLocal) {
    local = minLocal + (size - minLocal) % (u - 4);
    if (local > maxLocal) local = minLocal;
  }
  if (p + local > end) return false;
  out.assign(p, p + local);
  if (local == size) return true;
  if (p + local + 4 > end) return false;
  uint32_t next = be32(p + local);
  for (uint32_t hops = 0; out.size() < size; ++hops) {
    const uint8_t* o = f.page(next);
    if (!o || hops > f.pages()) return false;
    uint64_t take = std::min<uint64_t>(size - out.size(), u - 4);
    out.insert(out.end(), o + 4, o + 4 + take);
    next = be32(o);
  }
  return true;
}

// One record of three columns: key, type, value.
bool parseRow(const std::vector<uint8_t>& rec, std::string& key, PreferenceStore::Value& value) {
  const uint8_t* p = rec.data();
  const uint8_t* end = p + rec.size();
  uint64_t headerSize;
  size_t len;
  if (!varint(p, end, headerSize, len) || headerSize > rec.size()) return false;
  const uint8_t* h = p + len;
  const uint8_t* hend = p + headerSize;
  uint64_t types[3];
  for (auto& t : types) {
    if (h >= hend || !varint(h, hend, t, len)) return false;
    h += len;
  }
  if (h != hend) return false;
  const uint8_t* body = hend;
  auto textAt = [&](uint64_t type, std::string& out) {
    if (type < 13 || type % 2 == 0) return false;
    uint64_t n = (type - 13) / 2;
    if (body + n > end) return false;
    out.assign(reinterpret_cast<const char*>(body), n);
    body += n;
    return true;
  };
  std::string type, text;
  if (!textAt(types[0], key) || !textAt(types[1], type)) return false;
  int64_t i = 0;
  bool isInt = false;
  static const int kIntBytes[] = {0, 1, 2, 3, 4, 6, 8};
  if (types[2] >= 1 && types[2] <= 6) {
    int n = kIntBytes[types[2]];
    if (body + n > end) return false;
    uint64_t u = (body[0] & 0x80) ? ~uint64_t(0) : 0;  // sign-extended
    for (int b = 0; b < n; ++b) u = (u << 8) | body[b];
    i = static_cast<int64_t>(u);
    isInt = true;
  } else if (types[2] == 8 || types[2] == 9) {
    i = types[2] == 9;
    isInt = true;
  } else if (!textAt(types[2], text)) {
    return false;
  }
  return toValue(type, isInt, i, text, value);
}

int readPages(const fs::path& file, Rows& rows) {
  PageFile f;
  if (!f.load(file)) return 0;
  std::set<uint32_t> freed = f.freePages();
  int added = 0;
  std::vector<uint8_t> payload;
  for (uint32_t n = 1; n <= f.pages(); ++n) {
    if (freed.count(n)) continue;
    const uint8_t* page = f.page(n);
    const uint8_t* header = page + (n == 1 ? 100 : 0);
    // The table of rows without row ids is an index tree, whose inner pages
    // (type 2, each cell after its child's page number) hold rows too.
    const bool inner = header[0] == 2;
    if (header[0] != 10 && !inner) continue;
    uint32_t cells = be16(header + 3);
    uint32_t pointers = uint32_t(header - page) + (inner ? 12 : 8);
    if (pointers + 2 * cells > f.usable()) continue;
    for (uint32_t c = 0; c < cells; ++c) {
      std::string key;
      PreferenceStore::Value v;
      if (cellPayload(f, page, be16(page + pointers + 2 * c) + (inner ? 4 : 0), payload) && parseRow(payload, key, v) &&
          rows.emplace(std::move(key), std::move(v)).second)
        ++added;
    }
  }
  return added;
}

}  // namespace

SalvagedPrefs salvagePrefs(const fs::path& file) {
  SalvagedPrefs out;
  // Only a regular file holds rows: opening a pipe waits for a writer that
  // never comes, and a device may never end.
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return out;
  {
    SqliteDb db;
    if (db.open(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX) == SQLITE_OK) {
      sqlite3_busy_timeout(db.get(), 1000);
      sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      if (!scan(db, false, out.rows, out.fromScans)) scan(db, true, out.rows, out.fromScans);
    }
  }
  out.fromPages = readPages(file, out.rows);
  return out;
}

}  // namespace engine
