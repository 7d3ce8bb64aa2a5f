#pragma once
// Where the leaderboard's rows are kept: the SQLite file of one machine, or
// a PostgreSQL database that several instances share. Only the store's own
// thread uses a database, so none of this needs to be thread-safe.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace services {

struct Row {
  std::string name;
  int32_t score = 0;
  bool operator==(const Row&) const = default;
};

// A failed statement. `connectionLost`: the database went away (try to
// reconnect); `outcomeUnknown`: it went away during a COMMIT, which may
// or may not have taken effect.
struct DatabaseError : std::runtime_error {
  DatabaseError(const std::string& what, bool lost = false, bool unknown = false)
      : std::runtime_error(what), connectionLost(lost), outcomeUnknown(unknown) {}
  bool connectionLost;
  bool outcomeUnknown;
};

// One country's change in a batch: its score becomes `value` when `set`
// (an add that sends the total), and then grows by `delta`.
struct ScoreChange {
  std::string name;
  bool set = false;
  int64_t value = 0;
  int64_t delta = 0;
};

class LeaderboardDatabase {
 public:
  virtual ~LeaderboardDatabase() = default;

  // Brings the schema to the current version; throws DatabaseError.
  // `canonical` gives a name's known spelling (nothing: not a country).
  void migrate(const std::function<std::optional<std::string>(const std::string&)>& canonical);

  // Every row, highest score first.
  virtual std::vector<Row> all() = 0;

  // A batch: begin(), insertKeys(), applyAndCommit(); rollback() after a
  // failure. Each throws DatabaseError.
  virtual void begin() = 0;
  // Remembers each key until `expires` (seconds since 1970); true for each
  // key that was not remembered yet.
  virtual std::vector<bool> insertKeys(const std::vector<std::string>& keys, int64_t expires) = 0;
  // The new score of each changed row, in order; kept within 32 bits.
  virtual std::vector<int32_t> apply(const std::vector<ScoreChange>& changes) = 0;
  virtual void commit() = 0;
  // apply() and commit(); a database across a connection sends them
  // together, so that the rows it locks are held for one exchange only.
  virtual std::vector<int32_t> applyAndCommit(const std::vector<ScoreChange>& changes) {
    auto scores = apply(changes);
    commit();
    return scores;
  }
  virtual void rollback() noexcept = 0;
  // The whole batch in one go, before begin(), for when every key is new
  // (the usual case): the keys remembered, `changes` (folded as if every
  // key were new) applied and committed, the new scores back. Nothing, and
  // nothing stored, when one of the keys was remembered before (or the
  // database has no such way): then the batch goes the long way, after a
  // rollback().
  virtual std::optional<std::vector<int32_t>> commitIfAllNew(const std::vector<std::string>& keys, int64_t expires,
                                                             const std::vector<ScoreChange>& changes) {
    (void)keys, (void)expires, (void)changes;
    return std::nullopt;
  }

  // Whether `key` is remembered (to learn what became of a COMMIT cut off).
  virtual bool hasKey(const std::string& key) = 0;
  virtual void forgetKeysBefore(int64_t now) = 0;
  // After a lost connection; false while the database is still away.
  virtual bool reconnect() = 0;
  // Whether other processes write to it too, so its rows must be read again now and then.
  virtual bool shared() const = 0;

  // "SQLite" or "PostgreSQL", for the log.
  virtual std::string kind() const = 0;

 protected:
  // The migration steps: a transaction that no other instance runs at the
  // same time; the version (0 for an empty database); plain statements.
  virtual void beginMigration() = 0;
  virtual int schemaVersion() = 0;
  virtual void setSchemaVersion(int version) = 0;
  virtual void execute(const std::string& sql) = 0;
  // The statements that bring the schema from `version` - 1 to `version`.
  virtual std::vector<std::string> schemaStep(int version) = 0;
  virtual void deleteRow(const std::string& name) = 0;
  virtual void setAside(const std::string& name, int32_t score) = 0;
  // After the step to `version` (its statements and the rows' changes).
  virtual void stepDone(int version) { (void)version; }
};

// The current version of the schema.
constexpr int kSchemaVersion = 4;

// The SQLite file (created when new); throws DatabaseError.
std::unique_ptr<LeaderboardDatabase> openSqliteLeaderboard(const std::filesystem::path& file);
// A PostgreSQL database by its address ("postgresql:///popit?host=/run/postgresql");
// throws DatabaseError, whose text never holds the address.
std::unique_ptr<LeaderboardDatabase> openPostgresLeaderboard(const std::string& address);
// By the [leaderboard] database setting: "" is the SQLite file in `dataDir`.
std::unique_ptr<LeaderboardDatabase> openLeaderboardDatabase(const std::string& setting,
                                                             const std::filesystem::path& dataDir);

}  // namespace services
