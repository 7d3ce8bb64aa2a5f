// The preference store on SQLite. docs/architecture.md ("Preferences") says
// why the journal and sync settings are what they are.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Result.h"
#include "engine/core/Translate.h"
#include "engine/store/Prefs.h"
#include "engine/store/Salvage.h"
#include "engine/store/Sqlite.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " type TEXT NOT NULL CHECK (type IN ('int', 'text')),"
    " value NOT NULL"
    ") WITHOUT ROWID";

// Another program holding the file for a moment is not damage: wait for it.
constexpr int kBusyTimeoutMs = 5000;

// A key as a log line shows it: quoted, on one line, not too long.
std::string quoted(const std::string& key) {
  std::string out = "\"";
  for (size_t i = 0; i < key.size() && i < 80; ++i) {
    unsigned char ch = static_cast<unsigned char>(key[i]);
    if (ch < 0x20 || ch == 0x7f || ch == '"' || ch == '\\') {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\x%02x", ch);
      out += esc;
    } else {
      out += static_cast<char>(ch);
    }
  }
  if (key.size() > 80) out += "...";
  return out + "\"";
}

// Permissions keep the file from us: that is not damage, and the file stays where it is.
bool deniedAccess(int rc, int sysErrno) {
  int primary = rc & 0xff;
  return primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_AUTH || sysErrno == EACCES ||
         sysErrno == EPERM || sysErrno == EROFS;
}

// The savepoint of a group nested `depth` deep.
std::string savepoint(int depth) {
  char name[16];
  std::snprintf(name, sizeof name, "g%d", depth);
  return name;
}

bool isBusy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// Makes a rename or a new file in `dir` survive a power cut.
void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

fs::path withSuffix(const fs::path& p, const std::string& suffix) { return fs::path(p.string() + suffix); }

bool existsNoFollow(const fs::path& p) {
  std::error_code ec;
  return fs::symlink_status(p, ec).type() != fs::file_type::not_found && !ec;
}

// Every store message is one line: SQLite's integrity report has several.
std::string oneLine(std::string s) {
  for (char& c : s)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  return s;
}

void say(const std::string& line) { debugLog(oneLine(line)); }

bool folderWritable(const fs::path& file) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// The file as a URI that SQLite reads as it is, with no log or index beside
// it (a folder that cannot be written has room for neither).
std::string immutableUri(const fs::path& file) {
  std::string out = "file:";
  for (unsigned char c : file.string()) {
    if (c == '%' || c == '?' || c == '#' || c < 0x20) {
      char esc[4];
      std::snprintf(esc, sizeof esc, "%%%02X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "?immutable=1";
}

// Opens the file for reading only. In a folder that cannot be written, a
// store in WAL mode can be read only if its log and index are already
// there; otherwise the file is read as it stands.
int openForReading(SqliteDb& db, const fs::path& file) {
  int rc = db.open(file, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  if (rc == SQLITE_OK && (rc = db.exec("SELECT count(*) FROM sqlite_master")) == SQLITE_OK) return rc;
  if (folderWritable(file)) return rc;
  return db.open(immutableUri(file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
}

// SQLite's own words for a file it cannot create are vague; the folder says more.
std::string whyNoNewFile(const fs::path& file, const std::string& sqliteSays) {
  fs::path dir = file.parent_path();
  if (dir.empty()) dir = ".";
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return "the folder " + dir.string() + ": " + std::strerror(errno);
  if (!S_ISDIR(st.st_mode)) return dir.string() + " is not a folder";
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return "cannot write to the folder " + dir.string() + ": " + std::strerror(errno);
  return sqliteSays;
}

enum class OpenKind { Ok, Damaged, CannotCreate, CannotOpen, Busy };

// What a look at or an open of the file found: Ok, or the kind of failure
// and why (the kind decides what is done with the file).
struct OpenResult {
  OpenKind kind = OpenKind::Ok;
  std::string why;
};

class SqlitePrefs : public PreferenceStore {
 public:
  explicit SqlitePrefs(fs::path file, bool onlyRead = false) : file_(std::move(file)), onlyRead_(onlyRead) {}
  ~SqlitePrefs() override { close(); }

  // Opens the file, once a look at it has found nothing wrong.
  OpenResult open();
  // Looks at the file without changing it: is it a store that can be read?
  OpenResult inspect();
  void close();
  // No file could be had: this run's values stay in memory, starting from `rows`.
  void useMemory(const std::map<std::string, Value>& rows = {}) {
    close();
    for (auto& [k, v] : rows) {
      if (auto p = std::get_if<int32_t>(&v))
        memory_.setInt(k, *p);
      else
        memory_.setString(k, std::get<std::string>(v));
    }
  }
  // Copies rows into the open file in one group; false when it could not.
  bool fill(const std::map<std::string, Value>& rows) {
    begin();
    for (auto& [k, v] : rows) put(k, v);
    return commit();
  }
  // The notice is English here and said in the player's language when it is
  // asked for, by then chosen.
  void setNotice(const char* line) {
    notice_ = line;
    noticePlural_.clear();
  }
  // A notice counting `n` ("%d" in it).
  void setCountedNotice(const char* one, const char* many, uint64_t n) {
    notice_ = one;
    noticePlural_ = many;
    noticeCount_ = n;
  }
  std::string notice() const override {
    if (notice_.empty()) return {};
    return noticePlural_.empty() ? tr(notice_) : trn(notice_, noticePlural_, noticeCount_);
  }
  bool readOnly() const { return readOnly_; }
  // Why a newer game's file takes no writes from this one; empty when it does.
  const std::string& newer() const { return newer_; }

  int32_t getInt(const std::string& key, int32_t fallback) override;
  std::string getString(const std::string& key, const std::string& fallback) override;
  bool setInt(const std::string& key, int32_t value) override;
  bool setString(const std::string& key, const std::string& value) override;
  bool hasKey(const std::string& key) override;
  bool deleteKey(const std::string& key) override;
  bool deleteAll() override;
  std::map<std::string, Value> all() override;
  void begin() override;
  bool commit() override;
  void rollback() override;

 private:
  // Looks a key up; false when it is absent or cannot be read.
  bool lookup(const std::string& key, Value& out);
  bool prepareStatements(const SqliteDb& db);
  void finalizeStatements();
  bool put(const std::string& key, const Value& v);
  // Runs a prepared write and says whether it was stored (or kept for the group's commit).
  // `what` and `key` name the write in the log line if it fails.
  bool write(SqliteStatement& s, const char* what, const std::string* key);
  bool exec(const char* sql, const std::string& what);
  void writeFailed(const std::string& what, int rc);
  void writeWorked();
  void readFailed(int rc);
  void abandonGroup();
  std::string writtenByANewerGame();

  fs::path file_;
  SqliteDb db_;
  SqliteStatement get_, put_, del_, delAll_, all_;
  MemoryPrefs memory_;  // used only when there is no file
  int depth_ = 0;
  bool groupFailed_ = false;
  // One line per run of failures, not one per write.
  bool writesFailing_ = false;
  bool readsFailing_ = false;
  // The folder cannot be written: the file is read as it is, and writes fail.
  bool readOnly_ = false;
  // Asked to read only: the file belongs to another game's run.
  bool onlyRead_ = false;
  std::string newer_;
  std::string notice_, noticePlural_;
  uint64_t noticeCount_ = 0;
};

OpenResult SqlitePrefs::inspect() {
  std::error_code ec;
  auto st = fs::status(file_, ec);
  if (!fs::exists(st)) return {};
  if (st.type() == fs::file_type::directory) return {OpenKind::Damaged, "a folder is in the way"};
  if (st.type() != fs::file_type::regular) return {OpenKind::Damaged, "it is not a regular file"};
  auto size = fs::file_size(file_, ec);
  if (ec) return {OpenKind::Damaged, ec.message()};
  if (size == 0) return {};  // nothing in it to keep
  {
    std::FILE* f = std::fopen(file_.c_str(), "rb");
    if (!f) {
      int err = errno;
      return {deniedAccess(SQLITE_CANTOPEN, err) ? OpenKind::CannotOpen : OpenKind::Damaged, std::strerror(err)};
    }
    char head[16] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (size < 100 || n != sizeof head || std::memcmp(head, "SQLite format 3", 16) != 0) {
      return {OpenKind::Damaged, "it is not an SQLite database"};
    }
  }

  // A read-only look that leaves the file and its log as they are, whatever it finds.
  SqliteDb db;
  int rc = openForReading(db, file_);
  auto verdict = [&](int code) {
    OpenKind kind = isBusy(code)                           ? OpenKind::Busy
                    : deniedAccess(code, db.systemErrno()) ? OpenKind::CannotOpen
                                                           : OpenKind::Damaged;
    return OpenResult{kind, db.describe(code)};
  };
  if (rc != SQLITE_OK) return verdict(rc);
  sqlite3_extended_result_codes(db.get(), 1);
  sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Every page is read once: a truncated or torn file shows itself here
  // rather than in the middle of the game.
  SqliteStatement check;
  if ((rc = check.prepare(db, "PRAGMA quick_check")) != SQLITE_OK) return verdict(rc);
  rc = check.step();
  if (rc != SQLITE_ROW) return verdict(rc);
  if (std::string v = check.text(0); v != "ok") return {OpenKind::Damaged, "the integrity check says: " + v};
  check.finalize();

  SqliteStatement tables;
  rc = tables.prepare(db, "SELECT count(*), count(CASE WHEN name = 'prefs' THEN 1 END) FROM sqlite_master");
  if (rc != SQLITE_OK) return verdict(rc);
  if ((rc = tables.step()) != SQLITE_ROW) return verdict(rc);
  bool anything = tables.int32(0) > 0, ours = tables.int32(1) > 0;
  tables.finalize();
  if (anything && !ours) return {OpenKind::Damaged, "it holds another program's data"};
  if (ours && !prepareStatements(db)) {
    OpenResult unusable{OpenKind::Damaged, "its table cannot be used: " + db.message()};
    finalizeStatements();
    return unusable;
  }
  finalizeStatements();
  return {};
}

bool SqlitePrefs::prepareStatements(const SqliteDb& db) {
  return get_.prepare(db, "SELECT type, value FROM prefs WHERE key = ?1") == SQLITE_OK &&
         put_.prepare(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)") == SQLITE_OK &&
         del_.prepare(db, "DELETE FROM prefs WHERE key = ?1") == SQLITE_OK &&
         delAll_.prepare(db, "DELETE FROM prefs") == SQLITE_OK &&
         all_.prepare(db, "SELECT key, type, value FROM prefs ORDER BY key") == SQLITE_OK;
}

void SqlitePrefs::finalizeStatements() {
  for (SqliteStatement* s : {&get_, &put_, &del_, &delAll_, &all_}) s->finalize();
}

OpenResult SqlitePrefs::open() {
  OpenResult r = inspect();
  if (r.kind != OpenKind::Ok) return r;
  bool existed = fs::exists(file_);
  if (onlyRead_ && !existed) return {OpenKind::CannotOpen, "there is no file yet"};
  if (existed && (onlyRead_ || !folderWritable(file_))) {
    // Shown, never changed: when the folder can be written again, the next
    // run opens the same file as it always did.
    int rc = openForReading(db_, file_);
    if (rc == SQLITE_OK) sqlite3_extended_result_codes(db_.get(), 1);
    if (rc != SQLITE_OK || !prepareStatements(db_)) {
      OpenResult r{isBusy(rc) ? OpenKind::Busy : OpenKind::CannotOpen, db_.describe(rc ? rc : SQLITE_ERROR)};
      close();
      return r;
    }
    readOnly_ = true;
    return {};
  }

  int rc = db_.open(file_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
  // The file passed the look above, so what fails now is not damage.
  auto failed = [&](int code) {
    OpenResult r{isBusy(code) ? OpenKind::Busy
                 : existed    ? OpenKind::CannotOpen
                              : OpenKind::CannotCreate,
                 existed ? db_.describe(code) : whyNoNewFile(file_, db_.describe(code))};
    close();
    return r;
  };
  if (rc != SQLITE_OK) return failed(rc);
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), kBusyTimeoutMs);

  // WAL with FULL sync: each commit appends to the log and syncs it once.
  // A read-only file keeps its mode and still reads; its writes fail one by
  // one, each saying so.
  rc = db_.exec("PRAGMA journal_mode=WAL");
  if (rc != SQLITE_OK && (rc & 0xff) != SQLITE_READONLY) return failed(rc);
  if ((rc = db_.exec("PRAGMA synchronous=FULL")) != SQLITE_OK) return failed(rc);
  // Only a file without the table is written to here, so that opening does
  // not wait for another program's write.
  if (!prepareStatements(db_)) {
    finalizeStatements();
    if ((rc = db_.exec(kSchema)) != SQLITE_OK) return failed(rc);
    if (!prepareStatements(db_)) return failed(sqlite3_errcode(db_.get()));
  }
  if (!existed) syncFolder(file_.parent_path());  // the new file's name survives a power cut too
  if (existed) newer_ = writtenByANewerGame();
  return {};
}

// The header's write version says whether this SQLite may write the file at
// all; a table that has grown columns of its own refuses rows without them.
// Either way a newer game made the file: it reads, but takes no writes.
// The trial write is rolled back before it reaches the disk.
std::string SqlitePrefs::writtenByANewerGame() {
  unsigned char header[20] = {};
  if (std::FILE* f = std::fopen(file_.c_str(), "rb")) {
    size_t n = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (n == sizeof header && header[18] > 2)
      return "its format version is " + std::to_string(header[18]) + ", newer than this game's";
  }
  if (sqlite3_db_readonly(db_.get(), "main") == 1) return {};  // a file we may not write: not newer
  if (db_.exec("SAVEPOINT probe") != SQLITE_OK) return {};
  int rc;
  {
    SqliteReset r{put_};
    put_.bind(1, "\x01probe");
    put_.bind(2, "int");
    put_.bind(3, int32_t(0));
    rc = put_.step();
  }
  std::string why = (rc & 0xff) == SQLITE_CONSTRAINT ? "its table refuses this game's rows: " + db_.describe(rc) : "";
  db_.exec("ROLLBACK TO probe; RELEASE probe");
  return why;
}

void SqlitePrefs::close() {
  if (!db_) return;
  if (depth_ > 0 && db_.inTransaction()) db_.exec("ROLLBACK");
  finalizeStatements();
  db_.close();
}

void SqlitePrefs::readFailed(int rc) {
  if (readsFailing_) return;
  readsFailing_ = true;
  say("Preferences: cannot read " + file_.string() + " (" + db_.describe(rc) + "); reading defaults");
}

void SqlitePrefs::writeFailed(const std::string& what, int rc) {
  if (writesFailing_) return;
  writesFailing_ = true;
  say("Preferences: could not store " + what + " in " + file_.string() + " (" + db_.describe(rc) +
      "); it is not saved, and later failures go unlogged until a write works again");
}

void SqlitePrefs::writeWorked() {
  if (!writesFailing_) return;
  writesFailing_ = false;
  say("Preferences: writing to " + file_.string() + " works again");
}

bool SqlitePrefs::lookup(const std::string& key, Value& out) {
  SqliteReset r{get_};
  get_.bind(1, key);
  int rc = get_.step();
  if (rc == SQLITE_DONE) return false;
  if (rc != SQLITE_ROW) {
    readFailed(rc);
    return false;
  }
  readsFailing_ = false;
  std::string type = get_.text(0);
  if (type == "int" && get_.isInteger(1)) {
    int64_t v = get_.int64(1);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    out = static_cast<int32_t>(v);
    return true;
  }
  if (type == "text") {
    out = get_.text(1);
    return true;
  }
  return false;
}

int32_t SqlitePrefs::getInt(const std::string& key, int32_t fallback) {
  if (!db_) return memory_.getInt(key, fallback);
  Value v;
  if (!lookup(key, v)) return fallback;
  if (auto p = std::get_if<int32_t>(&v)) return *p;
  return fallback;
}

std::string SqlitePrefs::getString(const std::string& key, const std::string& fallback) {
  if (!db_) return memory_.getString(key, fallback);
  Value v;
  if (!lookup(key, v)) return fallback;
  if (auto p = std::get_if<std::string>(&v)) return std::move(*p);
  return fallback;
}

bool SqlitePrefs::hasKey(const std::string& key) {
  if (!db_) return memory_.hasKey(key);
  Value v;
  return lookup(key, v);
}

std::map<std::string, PreferenceStore::Value> SqlitePrefs::all() {
  if (!db_) return memory_.all();
  std::map<std::string, Value> out;
  SqliteReset r{all_};
  int rc;
  while ((rc = all_.step()) == SQLITE_ROW) {
    std::string type = all_.text(1);
    if (type == "int" && all_.isInteger(2)) {
      int64_t v = all_.int64(2);
      if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        out[all_.text(0)] = static_cast<int32_t>(v);
    } else if (type == "text") {
      out[all_.text(0)] = all_.text(2);
    }
  }
  if (rc != SQLITE_DONE) readFailed(rc);
  return out;
}

bool SqlitePrefs::write(SqliteStatement& s, const char* what, const std::string* key) {
  SqliteReset r{s};
  if (depth_ > 0 && groupFailed_) return false;
  int rc = s.step();
  if (rc == SQLITE_DONE) {
    if (depth_ == 0) writeWorked();
    return true;
  }
  writeFailed(key ? what + quoted(*key) : std::string(what), rc);
  if (depth_ > 0) abandonGroup();
  return false;
}

bool SqlitePrefs::exec(const char* sql, const std::string& what) {
  int rc = db_.exec(sql);
  if (rc == SQLITE_OK) return true;
  writeFailed(what, rc);
  return false;
}

void SqlitePrefs::abandonGroup() {
  groupFailed_ = true;
  // A failed write may already have ended the transaction; end it if not.
  if (db_.inTransaction()) db_.exec("ROLLBACK");
}

bool SqlitePrefs::put(const std::string& key, const Value& v) {
  if (auto p = std::get_if<int32_t>(&v)) {
    put_.bind(1, key);
    put_.bind(2, "int");
    put_.bind(3, *p);
  } else {
    put_.bind(1, key);
    put_.bind(2, "text");
    put_.bind(3, std::get<std::string>(v));
  }
  return write(put_, "", &key);
}

bool SqlitePrefs::setInt(const std::string& key, int32_t value) {
  if (!db_) {
    memory_.setInt(key, value);
    return false;
  }
  return put(key, value);
}

bool SqlitePrefs::setString(const std::string& key, const std::string& value) {
  if (!db_) {
    memory_.setString(key, value);
    return false;
  }
  return put(key, value);
}

bool SqlitePrefs::deleteKey(const std::string& key) {
  if (!db_) {
    memory_.deleteKey(key);
    return false;
  }
  del_.bind(1, key);
  return write(del_, "the removal of ", &key);
}

bool SqlitePrefs::deleteAll() {
  if (!db_) {
    memory_.deleteAll();
    return false;
  }
  return write(delAll_, "the removal of every key", nullptr);
}

// Groups: the outermost is a transaction that takes the write lock at once
// (so a busy file fails at begin, not at commit); inner ones are savepoints.
void SqlitePrefs::begin() {
  ++depth_;
  if (!db_) {
    memory_.begin();
    return;
  }
  if (depth_ == 1) {
    groupFailed_ = false;
    if (!exec("BEGIN IMMEDIATE", "a group of writes")) groupFailed_ = true;
  } else if (!groupFailed_) {
    std::string sql = "SAVEPOINT " + savepoint(depth_);
    if (!exec(sql.c_str(), "a group of writes")) abandonGroup();
  }
}

bool SqlitePrefs::commit() {
  if (depth_ == 0) return false;
  --depth_;
  if (!db_) {
    memory_.commit();
    return false;
  }
  if (depth_ > 0) {
    if (groupFailed_) return false;
    std::string sql = "RELEASE " + savepoint(depth_ + 1);
    if (!exec(sql.c_str(), "a group of writes")) abandonGroup();
    return !groupFailed_;
  }
  if (groupFailed_) {
    groupFailed_ = false;
    return false;
  }
  if (!exec("COMMIT", "a group of writes")) {
    if (db_.inTransaction()) db_.exec("ROLLBACK");
    return false;
  }
  writeWorked();
  return true;
}

void SqlitePrefs::rollback() {
  if (depth_ == 0) return;
  --depth_;
  if (!db_) {
    memory_.rollback();
    return;
  }
  if (depth_ > 0) {
    if (groupFailed_) return;
    std::string n = savepoint(depth_ + 1);
    std::string sql = "ROLLBACK TO " + n + "; RELEASE " + n;
    if (!exec(sql.c_str(), "a group of writes")) abandonGroup();
    return;
  }
  if (db_.inTransaction()) db_.exec("ROLLBACK");
  groupFailed_ = false;
}

// Renames the file (and its write-ahead log, which belongs to it alone) to a
// name no other file has, and returns that name.
Result<fs::path> moveAside(const fs::path& file) {
  std::string base = file.string() + ".damaged-" + utcStamp();
  fs::path aside = base;
  for (int i = 2; existsNoFollow(aside) || existsNoFollow(withSuffix(aside, "-wal")); ++i)
    aside = base + "-" + std::to_string(i);
  if (std::rename(file.c_str(), aside.c_str()) != 0) return fail(std::strerror(errno));
  fs::path wal = withSuffix(file, "-wal");
  if (existsNoFollow(wal) && std::rename(wal.c_str(), withSuffix(aside, "-wal").c_str()) != 0) {
    // A stale log beside a fresh file would be replayed into it: it must go.
    std::string why = "its log " + wal.string() + " cannot be moved: " + std::strerror(errno);
    std::rename(aside.c_str(), file.c_str());
    return fail(why);
  }
  // The shared-memory index holds nothing that the log does not.
  std::error_code ec;
  fs::remove(withSuffix(file, "-shm"), ec);
  syncFolder(file.parent_path());
  return aside;
}

void removeStore(const fs::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(withSuffix(file, suffix), ec);
}

// A damaged file: what can still be read of it goes into a new file first,
// and only then is the old one moved aside, so that a crash on the way
// leaves the damaged file where the next run salvages it again.
std::unique_ptr<PreferenceStore> replaceDamaged(std::unique_ptr<SqlitePrefs> store, const fs::path& file,
                                                const std::string& why) {
  const std::string name = file.string();
  SalvagedPrefs saved = salvagePrefs(file);
  const size_t n = saved.rows.size();
  const std::string rescued =
      n ? std::to_string(n) + " keys were rescued (" + std::to_string(saved.fromPages) + " from its pages alone)"
        : "nothing in it could be read";
  // What the player is told, as whole sentences for the catalogues.
  auto damaged = [&](SqlitePrefs& s) {
    if (n)
      s.setCountedNotice("Your saved data was damaged: %d entry was rescued",
                         "Your saved data was damaged: %d entries were rescued", n);
    else
      s.setNotice(N_("Your saved data was damaged and could not be read: the game starts afresh"));
  };
  auto damagedUnsaved = [&](SqlitePrefs& s) {
    if (n)
      s.setCountedNotice("Your saved data was damaged: %d entry was rescued, but nothing new can be saved this run",
                         "Your saved data was damaged: %d entries were rescued, but nothing new can be saved this run",
                         n);
    else
      s.setNotice(N_("Your saved data was damaged and cannot be replaced: nothing is saved this run"));
  };

  const fs::path fresh = withSuffix(file, ".salvage");
  removeStore(fresh);
  bool built = false;
  if (n) {
    SqlitePrefs copy(fresh);
    built = copy.open().kind == OpenKind::Ok && copy.fill(saved.rows);
    copy.close();  // the last connection folds the log into the file
    built = built && !existsNoFollow(withSuffix(fresh, "-wal"));
    if (!built) removeStore(fresh);
  }

  auto aside = moveAside(file);
  if (!aside) {
    removeStore(fresh);
    say("Preferences: " + name + " cannot be read (" + why + ") and cannot be moved aside (" + aside.error() + "); " +
        rescued + "; it is left as it is and preferences will last for this run only");
    store->useMemory(saved.rows);
    damagedUnsaved(*store);
    return store;
  }
  if (built && std::rename(fresh.c_str(), file.c_str()) != 0) {
    built = false;
    removeStore(fresh);
  }
  syncFolder(file.parent_path());

  OpenResult again = store->open();
  if (again.kind == OpenKind::Ok && (built || n == 0 || store->fill(saved.rows))) {
    say("Preferences: " + name + " cannot be read (" + why + "); " + rescued + ", kept it as " + aside->string() +
        " and started a fresh store");
    damaged(*store);
    return store;
  }
  say("Preferences: " + name + " cannot be read (" + why + "); " + rescued + ", kept it as " + aside->string() +
      ", but a fresh store cannot be created (" + (again.kind == OpenKind::Ok ? "its writes fail" : again.why) +
      "); preferences will last for this run only");
  store->useMemory(saved.rows);
  damagedUnsaved(*store);
  return store;
}

}  // namespace

std::unique_ptr<PreferenceStore> openSqlitePrefs(const fs::path& file, bool heldElsewhere) {
  auto store = std::make_unique<SqlitePrefs>(file, heldElsewhere);
  OpenResult r = store->open();
  const std::string name = file.string();
  if (heldElsewhere) {
    // The other game's file: whatever state it is in, it is that game's to mend.
    if (r.kind == OpenKind::Ok) {
      say("Preferences: " + name + " belongs to a game already running on this data folder; it is read as it is and " +
          "nothing new is saved");
    } else {
      say("Preferences: " + name + " belongs to a game already running on this data folder and cannot be read (" +
          r.why + "); it is left as it is and preferences will last for this run only");
      store->useMemory();
    }
    store->setNotice(N_("The game is already open elsewhere: nothing new is saved here"));
    return store;
  }
  if (r.kind == OpenKind::Ok) {
    if (store->readOnly()) {
      say("Preferences: " + name +
          " is in a folder that cannot be written; it is read as it is and nothing new is saved");
      store->setNotice(N_("The data folder is read-only: your toys are here, but nothing new is saved"));
    } else if (!store->newer().empty()) {
      say("Preferences: " + name + " was written by a newer version of the game (" + store->newer() +
          "); it is read as it is and nothing new is saved");
      store->setNotice(N_("Your toys were saved by a newer version of the game: nothing new is saved"));
    }
    return store;
  }
  if (r.kind == OpenKind::Damaged) return replaceDamaged(std::move(store), file, r.why);

  const std::string& why = r.why;
  const std::string memoryOnly = "preferences will last for this run only";
  if (r.kind == OpenKind::CannotCreate) {
    say("Preferences: cannot create " + name + " (" + why + "); " + memoryOnly);
    store->setNotice(N_("The data folder cannot be written: nothing is saved this run"));
  } else if (r.kind == OpenKind::CannotOpen) {
    say("Preferences: cannot open " + name + " (" + why + "); it is left as it is and " + memoryOnly);
    store->setNotice(N_("Your saved data cannot be opened: it is left as it is, and nothing is saved this run"));
  } else {
    say("Preferences: " + name + " is held by another program (" + why + "); it is left as it is and " + memoryOnly);
    store->setNotice(N_("Your saved data is in use by another program: nothing is saved this run"));
  }
  store->useMemory();
  return store;
}

}  // namespace engine
