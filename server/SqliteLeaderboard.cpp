// The leaderboard in one SQLite file, the embedded default.
#include <sqlite3.h>

#include "LeaderboardDatabase.h"
#include "engine/store/Sqlite.h"

namespace services {

namespace {

// Works on one connection for the object's whole life. insertKeys and apply keep their prepared
// statements between calls, while the other queries prepare one per call. Failures that go through
// fail() become a DatabaseError carrying SQLite's own message.
class SqliteLeaderboard : public LeaderboardDatabase {
 public:
  explicit SqliteLeaderboard(const std::filesystem::path& file) : file_(file) {
    // NOMUTEX leaves out SQLite's own lock on the connection, so two threads must not be inside
    // this object at once.
    if (db_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX) != SQLITE_OK) {
      std::string why = db_.message();
      db_.close();
      throw DatabaseError("cannot open " + file.string() + ": " + why);
    }
    sqlite3_busy_timeout(db_.get(), 2000);
    // WAL keeps a reader of the file (a backup) off the writer's way; NORMAL
    // syncs at checkpoints, so a crash of this program loses nothing and a
    // power cut at most the last batches. The log restarts cut back to 4 MB.
    run("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=4194304;");
  }

  std::vector<Row> all() override {
    engine::SqliteStatement select;
    prepare(select, "SELECT name, score FROM scores ORDER BY score DESC, name");
    std::vector<Row> out;
    int rc;
    while ((rc = select.step()) == SQLITE_ROW) out.push_back({select.text(0), select.int32(1)});
    // The loop stops at anything that is not a row. Only SQLITE_DONE means the list is whole;
    // without this check an error halfway would pass for a shorter list.
    if (rc != SQLITE_DONE) fail("list");
    return out;
  }

  // IMMEDIATE takes the write lock now, so a competing writer shows up here and not at a later
  // statement with half the batch done.
  void begin() override { run("BEGIN IMMEDIATE"); }

  // Gives one flag per key, in order: true when it was new, false when already stored, also by an
  // earlier place in the same list. The statement is prepared here, not in the constructor,
  // because its table comes with schema step 2.
  std::vector<bool> insertKeys(const std::vector<std::string>& keys, int64_t expires) override {
    if (!keyReady_) {
      prepare(insertKey_, "INSERT INTO idempotency_keys (key, expires) VALUES (?1, ?2) ON CONFLICT DO NOTHING");
      keyReady_ = true;
    }
    std::vector<bool> fresh;
    for (auto& key : keys) {
      engine::SqliteReset r{insertKey_};
      insertKey_.bind(1, key);
      insertKey_.bind(2, expires);
      if (insertKey_.step() != SQLITE_DONE) fail("key");
      // An insert skipped by ON CONFLICT DO NOTHING counts as zero changes.
      fresh.push_back(sqlite3_changes(db_.get()) > 0);
    }
    return fresh;
  }

  // Returns each row's new score, in the order of the changes. With 50 stored, a delta of 7 gives
  // 57; a set to 10 with delta 7 gives 17. Sums stop at the int32 limits, so 2147483640 plus 100
  // gives 2147483647.
  std::vector<int32_t> apply(const std::vector<ScoreChange>& changes) override {
    if (!applyReady_) {
      prepare(apply_,
              "INSERT INTO scores (name, score) VALUES (?1, max(-2147483648, min(2147483647, ?2 + ?3))) "
              "ON CONFLICT (name) DO UPDATE SET score = max(-2147483648, min(2147483647, "
              "(CASE WHEN ?4 THEN ?2 ELSE scores.score END) + ?3)) RETURNING score");
      applyReady_ = true;
    }
    std::vector<int32_t> out;
    for (auto& c : changes) {
      engine::SqliteReset r{apply_};
      apply_.bind(1, c.name);
      // A name without a row takes the INSERT branch, which adds ?2 whether or not this is a set;
      // the 0 makes a plain delta start from nothing.
      apply_.bind(2, c.set ? c.value : int64_t{0});
      apply_.bind(3, c.delta);
      apply_.bind(4, int32_t{c.set ? 1 : 0});
      if (apply_.step() != SQLITE_ROW) fail("add");
      out.push_back(apply_.int32(0));
      while (apply_.step() == SQLITE_ROW) {
      }
    }
    return out;
  }

  void commit() override { run("COMMIT"); }
  void rollback() noexcept override {
    // SQLite ends the transaction by itself after some errors, and a ROLLBACK would then fail.
    if (db_.inTransaction()) db_.exec("ROLLBACK");
  }

  bool hasKey(const std::string& key) override {
    engine::SqliteStatement q;
    prepare(q, "SELECT 1 FROM idempotency_keys WHERE key = ?1");
    q.bind(1, key);
    return q.step() == SQLITE_ROW;
  }

  void forgetKeysBefore(int64_t now) override {
    engine::SqliteStatement q;
    // Strictly before: a key expiring at 100 is kept when now is 100 and goes at 101.
    prepare(q, "DELETE FROM idempotency_keys WHERE expires < ?1");
    q.bind(1, now);
    if (q.step() != SQLITE_DONE) fail("forget keys");
  }

  bool reconnect() override { return true; }
  bool shared() const override { return false; }
  std::string kind() const override { return "SQLite"; }

 protected:
  void beginMigration() override { begin(); }

  // Gives the stored number, 1 for a file with a scores table but no number, and 0 for a new one.
  int schemaVersion() override {
    run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    engine::SqliteStatement q;
    prepare(q, "SELECT version FROM schema_version");
    if (q.step() == SQLITE_ROW) return q.int32(0);
    // A file from before the versions had the rows alone: version 1.
    engine::SqliteStatement t;
    prepare(t, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'scores'");
    return t.step() == SQLITE_ROW ? 1 : 0;
  }

  void setSchemaVersion(int version) override {
    // Leaves a single row, as schemaVersion reads just the first. Needs a transaction around it:
    // stopped between the two, a file with scores would count as version 1 again.
    run("DELETE FROM schema_version");
    run(("INSERT INTO schema_version (version) VALUES (" + std::to_string(version) + ")").c_str());
  }

  void execute(const std::string& sql) override { run(sql.c_str()); }

  std::vector<std::string> schemaStep(int version) override {
    switch (version) {
      case 1:
        return {"CREATE TABLE IF NOT EXISTS scores (name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL)",
                "CREATE INDEX IF NOT EXISTS scores_by_score ON scores (score DESC, name)"};
      case 2:
        // Unlike step 1, this has no IF NOT EXISTS, so running it twice fails.
        return {"CREATE TABLE idempotency_keys (key TEXT PRIMARY KEY NOT NULL, expires INTEGER NOT NULL)",
                "CREATE INDEX idempotency_keys_by_expiry ON idempotency_keys (expires)",
                "CREATE TABLE scores_set_aside (name TEXT NOT NULL, score INTEGER NOT NULL)"};
      default:
        return {};
    }
  }

  void deleteRow(const std::string& name) override {
    engine::SqliteStatement q;
    prepare(q, "DELETE FROM scores WHERE name = ?1");
    q.bind(1, name);
    if (q.step() != SQLITE_DONE) fail("delete");
  }

  void setAside(const std::string& name, int32_t score) override {
    engine::SqliteStatement q;
    prepare(q, "INSERT INTO scores_set_aside (name, score) VALUES (?1, ?2)");
    q.bind(1, name);
    q.bind(2, score);
    if (q.step() != SQLITE_DONE) fail("set aside");
  }

 private:
  [[noreturn]] void fail(const std::string& what) { throw DatabaseError(what + ": " + db_.message()); }
  void run(const char* sql) {
    if (db_.exec(sql) != SQLITE_OK) fail(file_.filename().string());
  }
  void prepare(engine::SqliteStatement& s, const char* sql) {
    if (s.prepare(db_, sql) != SQLITE_OK) fail("prepare");
  }

  std::filesystem::path file_;
  engine::SqliteDb db_;
  // Declared after db_ and so destroyed before it: statements must be finalized before their
  // connection closes.
  engine::SqliteStatement insertKey_, apply_;
  bool keyReady_ = false, applyReady_ = false;
};

}  // namespace

std::unique_ptr<LeaderboardDatabase> openSqliteLeaderboard(const std::filesystem::path& file) {
  return std::make_unique<SqliteLeaderboard>(file);
}

}  // namespace services
