// The leaderboard in a PostgreSQL database that several instances share.
#include <libpq-fe.h>

#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "LeaderboardDatabase.h"

namespace services {

namespace {

using Result = std::unique_ptr<PGresult, decltype(&PQclear)>;

// An array literal of texts, each quoted, for one parameter ("{"a","b"}").
std::string textArray(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += '"';
    for (char c : items[i]) {
      if (c == '"' || c == '\\') out += '\\';
      out += c;
    }
    out += '"';
  }
  return out + "}";
}

// Says, in the error of a batch sent in one go, that a key was remembered before.
constexpr const char* kSeenBefore = "a key of the batch was remembered before";

class PostgresLeaderboard : public LeaderboardDatabase {
 public:
  explicit PostgresLeaderboard(std::string address) : address_(std::move(address)) {
    if (!connect()) {
      std::string why = conn_ ? PQerrorMessage(conn_) : "out of memory";
      close();
      throw DatabaseError("cannot reach the PostgreSQL database: " + oneLine(why), true);
    }
  }
  ~PostgresLeaderboard() override { close(); }

  std::vector<Row> all() override {
    // A country's total is the sum of its shares.
    Result r = query(sharded_ ? "SELECT name, greatest(-2147483648, least(2147483647, sum(score)))::bigint AS total "
                                "FROM scores GROUP BY name ORDER BY total DESC, name"
                              : "SELECT name, score FROM scores ORDER BY score DESC, name",
                     {}, PGRES_TUPLES_OK, "list");
    std::vector<Row> out;
    int n = PQntuples(r.get());
    out.reserve(n);
    for (int i = 0; i < n; ++i)
      out.push_back({PQgetvalue(r.get(), i, 0), static_cast<int32_t>(std::atol(PQgetvalue(r.get(), i, 1)))});
    return out;
  }

  // A batch is two exchanges with the database: BEGIN goes with the keys,
  // and the rows' changes with the COMMIT, so that the rows stay locked for
  // one exchange and the commit's write, not for a statement per country.
  void begin() override { beginPending_ = true; }

  std::vector<bool> insertKeys(const std::vector<std::string>& keys, int64_t expires) override {
    std::vector<bool> fresh(keys.size(), false);
    // The tables are locked in the order they were made, rows before keys,
    // as anyone else locking them whole would: no waiting in a circle.
    std::string sql = "LOCK TABLE scores IN ROW EXCLUSIVE MODE";
    std::vector<ExecStatusType> expected{PGRES_COMMAND_OK};
    if (!keys.empty()) {
      // One statement for the whole batch, in key order (as the rows are, so
      // that two instances never wait on each other's keys in a circle); the
      // keys that were new come back.
      sql += "; INSERT INTO idempotency_keys (key, expires) SELECT k, " + std::to_string(expires) + " FROM unnest(" +
             literal(textArray(keys)) + "::text[]) AS k ORDER BY k ON CONFLICT DO NOTHING RETURNING key";
      expected.push_back(PGRES_TUPLES_OK);
    }
    auto results = exchange(sql, expected, "key", false);
    if (keys.empty()) return fresh;
    PGresult* r = results.back().get();
    std::set<std::string> inserted;
    for (int i = 0; i < PQntuples(r); ++i) inserted.emplace(PQgetvalue(r, i, 0));
    for (size_t k = 0; k < keys.size(); ++k) fresh[k] = inserted.count(keys[k]) > 0;
    return fresh;
  }

  std::vector<int32_t> apply(const std::vector<ScoreChange>& changes) override {
    if (changes.empty()) return {};
    auto results = exchange(applyStatement(changes), {PGRES_TUPLES_OK}, "add", false);
    return scoresOf(changes, results[0].get());
  }

  void commit() override {
    if (beginPending_) {
      beginPending_ = false;  // nothing was sent: nothing to commit
      return;
    }
    exchange("COMMIT", {PGRES_COMMAND_OK}, "commit", true);
  }

  std::optional<std::vector<int32_t>> commitIfAllNew(const std::vector<std::string>& keys, int64_t expires,
                                                     const std::vector<ScoreChange>& changes) override {
    if (!sharded_ || keys.empty() || changes.empty()) return std::nullopt;
    // The batches of a busy instance come a thousand a second: the statement
    // is planned once per connection, and each batch sends its values only.
    if (!addPrepared_) {
      std::string first =
          "ins AS (INSERT INTO idempotency_keys (key, expires) SELECT k, $2::bigint FROM unnest($1::text[]) AS k "
          "ORDER BY k ON CONFLICT DO NOTHING RETURNING key), "
          "guard AS (SELECT CASE WHEN (SELECT count(*) FROM ins) = $3::bigint THEN 0 ELSE ('" +
          std::string(kSeenBefore) + " ' || (SELECT count(*) FROM ins))::bigint END AS zero), ";
      std::string sql = "PREPARE popit_add (text[], bigint, bigint, text[], bigint[], bigint[], boolean[]) AS " +
                        applyText("$4::text[]", "$5::bigint[]", "$6::bigint[]", "$7::boolean[]", first, "guard.zero");
      query(sql.c_str(), {}, PGRES_COMMAND_OK, "prepare");
      addPrepared_ = true;
    }
    // One exchange: the keys, and the shares only if every key was new
    // (else the cast fails the statement, and with it the transaction).
    Arrays a = arraysOf(changes);
    beginPending_ = true;
    try {
      auto results = exchange("LOCK TABLE scores IN ROW EXCLUSIVE MODE; EXECUTE popit_add(" + literal(textArray(keys)) +
                                  ", " + std::to_string(expires) + ", " + std::to_string(keys.size()) + ", " + a.names +
                                  ", " + a.values + ", " + a.deltas + ", " + a.sets + "); COMMIT",
                              {PGRES_COMMAND_OK, PGRES_TUPLES_OK, PGRES_COMMAND_OK}, "add", true);
      return scoresOf(changes, results[1].get());
    } catch (const DatabaseError& e) {
      if (!e.connectionLost && std::string(e.what()).find(kSeenBefore) != std::string::npos) return std::nullopt;
      throw;
    }
  }

  std::vector<int32_t> applyAndCommit(const std::vector<ScoreChange>& changes) override {
    if (changes.empty()) {
      commit();
      return {};
    }
    auto results = exchange(applyStatement(changes) + "; COMMIT", {PGRES_TUPLES_OK, PGRES_COMMAND_OK}, "add", true);
    return scoresOf(changes, results[0].get());
  }

  void rollback() noexcept override {
    beginPending_ = false;
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE) {
      PGresult* r = PQexec(conn_, "ROLLBACK");
      PQclear(r);
    }
  }

  bool hasKey(const std::string& key) override {
    Result r = query("SELECT 1 FROM idempotency_keys WHERE key = $1", {key}, PGRES_TUPLES_OK, "key");
    return PQntuples(r.get()) > 0;
  }

  void forgetKeysBefore(int64_t now) override {
    query("DELETE FROM idempotency_keys WHERE expires < $1::bigint", {std::to_string(now)}, PGRES_COMMAND_OK,
          "forget keys");
  }

  bool reconnect() override {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    close();
    return connect();
  }

  bool shared() const override { return true; }
  std::string kind() const override { return "PostgreSQL"; }

 protected:
  void beginMigration() override {
    begin();
    // Instances that start together migrate one after the other.
    query("SELECT pg_advisory_xact_lock(7170770)", {}, PGRES_TUPLES_OK, "lock");
  }

  int schemaVersion() override {
    query("CREATE TABLE IF NOT EXISTS schema_version (version integer NOT NULL)", {}, PGRES_COMMAND_OK, "schema");
    Result r = query("SELECT version FROM schema_version", {}, PGRES_TUPLES_OK, "schema");
    if (PQntuples(r.get()) > 0) {
      int version = std::atoi(PQgetvalue(r.get(), 0, 0));
      sharded_ = version >= 4;
      return version;
    }
    // A database from before the versions had the rows alone: version 1.
    Result t = query("SELECT to_regclass('scores') IS NOT NULL", {}, PGRES_TUPLES_OK, "schema");
    return std::string(PQgetvalue(t.get(), 0, 0)) == "t" ? 1 : 0;
  }

  void setSchemaVersion(int version) override {
    query("DELETE FROM schema_version", {}, PGRES_COMMAND_OK, "schema");
    query("INSERT INTO schema_version (version) VALUES ($1::integer)", {std::to_string(version)}, PGRES_COMMAND_OK,
          "schema");
  }

  void execute(const std::string& sql) override { query(sql.c_str(), {}, PGRES_COMMAND_OK, "schema"); }

  std::vector<std::string> schemaStep(int version) override {
    switch (version) {
      case 1:
        return {"CREATE TABLE scores (name text PRIMARY KEY, score bigint NOT NULL)",
                "CREATE INDEX scores_by_score ON scores (score DESC, name)"};
      case 2:
        return {"CREATE TABLE idempotency_keys (key text PRIMARY KEY, expires bigint NOT NULL)",
                "CREATE INDEX idempotency_keys_by_expiry ON idempotency_keys (expires)",
                "CREATE TABLE scores_set_aside (name text NOT NULL, score bigint NOT NULL)"};
      case 4:
        // A country's total is split in shares, one per instance writing it
        // (the rows kept so far are share 0): each instance's batches lock
        // its own shares only, so instances never wait on one another for a
        // country every one of them adds to.
        return {"ALTER TABLE scores ADD COLUMN shard integer NOT NULL DEFAULT 0",
                "ALTER TABLE scores DROP CONSTRAINT scores_pkey", "ALTER TABLE scores ADD PRIMARY KEY (name, shard)",
                "DROP INDEX IF EXISTS scores_by_score"};
      default:
        return {};
    }
  }

  void deleteRow(const std::string& name) override {
    query("DELETE FROM scores WHERE name = $1", {name}, PGRES_COMMAND_OK, "delete");
  }

  void stepDone(int version) override {
    if (version >= 4) sharded_ = true;
  }

  void setAside(const std::string& name, int32_t score) override {
    query("INSERT INTO scores_set_aside (name, score) VALUES ($1, $2::bigint)", {name, std::to_string(score)},
          PGRES_COMMAND_OK, "set aside");
  }

 private:
  static std::string oneLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    for (char& c : s)
      if (c == '\n') c = ' ';
    return s;
  }

  bool connect() {
    // The address may name everything; a short connect time-out keeps a
    // database that is away from holding the batches for long.
    const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
    const char* values[] = {address_.c_str(), "3", "popit-services", nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    // Quiet notices ("relation already exists, skipping") stay out of the log.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
    // This connection's share of each country: the first number no other
    // connection holds (an advisory lock, let go when the connection ends).
    // Two holding one share would only wait on each other's rows.
    for (int n = 1; n <= 1000; ++n) {
      Result r(PQexec(conn_, ("SELECT pg_try_advisory_lock(7170771, " + std::to_string(n) + ")").c_str()), &PQclear);
      if (!r || PQresultStatus(r.get()) != PGRES_TUPLES_OK) return false;
      if (std::string(PQgetvalue(r.get(), 0, 0)) == "t") {
        shard_ = n;
        break;
      }
    }
    return true;
  }

  void close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
    beginPending_ = false;
    addPrepared_ = false;
  }

  // A text as an SQL literal, quoted by the library.
  std::string literal(const std::string& text) {
    if (!conn_) throw DatabaseError("no connection", true);
    char* quoted = PQescapeLiteral(conn_, text.data(), text.size());
    if (!quoted) throw DatabaseError("quote: " + oneLine(PQerrorMessage(conn_)), PQstatus(conn_) != CONNECTION_OK);
    std::string out = quoted;
    PQfreemem(quoted);
    return out;
  }

  // One statement for all the batch's rows, in name order (the changes come
  // sorted); each row's new total comes back. With shares, only this
  // connection's share of each country is written (and locked): the others'
  // are read as the statement's snapshot holds them, without waiting.
  std::string applyStatement(const std::vector<ScoreChange>& changes) {
    Arrays a = arraysOf(changes);
    return applyText(a.names, a.values + "::bigint[]", a.deltas + "::bigint[]", a.sets + "::boolean[]");
  }

  // The changes' names, totals sent, differences and whether a total was
  // sent, as four array literals in the changes' order.
  struct Arrays {
    std::string names, values, deltas, sets;
  };
  Arrays arraysOf(const std::vector<ScoreChange>& changes) {
    std::vector<std::string> names;
    std::string values = "{", deltas = "{", sets = "{";
    for (size_t i = 0; i < changes.size(); ++i) {
      const ScoreChange& c = changes[i];
      names.push_back(c.name);
      const char* comma = i ? "," : "";
      values += comma + std::to_string(c.set ? c.value : 0);
      deltas += comma + std::to_string(c.delta);
      sets += comma + std::string(c.set ? "t" : "f");
    }
    return {literal(textArray(names)) + "::text[]", "'" + values + "}'", "'" + deltas + "}'", "'" + sets + "}'"};
  }

  // The statement over the four arrays (SQL expressions of their types).
  // `first`: statements (WITH items) that go before, and `guard` a number
  // added to each share written (an item of `first` that fails the
  // statement when it must not take effect).
  std::string applyText(const std::string& names, const std::string& values, const std::string& deltas,
                        const std::string& sets, const std::string& first = "", const std::string& guard = "") {
    std::string given = "WITH " + first + "c (name, value, delta, set) AS (SELECT * FROM unnest(" + names + ", " +
                        values + ", " + deltas + ", " + sets + ")) ";
    if (sharded_) {
      std::string shard = std::to_string(shard_);
      // A total sent sets this share to what the others' leave to it.
      return given.substr(0, given.size() - 1) +
             ", others AS (SELECT s.name, sum(s.score) AS score FROM scores s JOIN c USING (name) WHERE s.shard <> " +
             shard +
             " GROUP BY s.name), "
             "mine AS (INSERT INTO scores (name, shard, score) "
             "SELECT c.name, " +
             shard + ", (CASE WHEN c.set THEN c.value - coalesce(o.score, 0) ELSE 0 END) + c.delta" +
             (guard.empty() ? "" : " + " + guard) + " FROM c LEFT JOIN others o USING (name)" +
             (guard.empty() ? "" : ", guard") +
             " ORDER BY c.name "
             "ON CONFLICT (name, shard) DO UPDATE SET score = CASE WHEN (SELECT c.set FROM c WHERE c.name = "
             "EXCLUDED.name) THEN EXCLUDED.score ELSE scores.score + EXCLUDED.score END RETURNING name, score) "
             "SELECT m.name, greatest(-2147483648, least(2147483647, m.score + coalesce(o.score, 0))) "
             "FROM mine m LEFT JOIN others o USING (name)";
    }
    return given +
           "INSERT INTO scores (name, score) "
           "SELECT name, greatest(-2147483648, least(2147483647, value + delta)) FROM c ORDER BY name "
           "ON CONFLICT (name) DO UPDATE SET score = (SELECT greatest(-2147483648, least(2147483647, "
           "(CASE WHEN c.set THEN c.value ELSE scores.score END) + c.delta)) FROM c WHERE c.name = EXCLUDED.name) "
           "RETURNING name, score";
  }

  static std::vector<int32_t> scoresOf(const std::vector<ScoreChange>& changes, PGresult* r) {
    std::map<std::string, int32_t> byName;
    for (int i = 0; i < PQntuples(r); ++i)
      byName[PQgetvalue(r, i, 0)] = static_cast<int32_t>(std::atol(PQgetvalue(r, i, 1)));
    std::vector<int32_t> out;
    for (auto& c : changes) {
      auto it = byName.find(c.name);
      if (it == byName.end()) throw DatabaseError("add: no score came back for a row");
      out.push_back(it->second);
    }
    return out;
  }

  // Several statements (no parameters: literals only) in one exchange, each
  // result as `expected` says, after a BEGIN that was not sent yet.
  // `atCommit`: they end with the COMMIT, so a connection lost on the way
  // leaves it unknown whether it took effect.
  std::vector<Result> exchange(std::string sql, std::vector<ExecStatusType> expected, const char* what, bool atCommit) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError(std::string(what) + ": no connection", true);
    bool begins = beginPending_;
    if (begins) {
      beginPending_ = false;
      sql = "BEGIN; " + sql;
      expected.insert(expected.begin(), PGRES_COMMAND_OK);
    }
    std::vector<Result> results;
    std::string failure;
    bool sent = PQsendQuery(conn_, sql.c_str()) != 0;
    if (sent) {
      while (PGresult* r = PQgetResult(conn_)) {
        results.emplace_back(r, &PQclear);
        size_t i = results.size() - 1;
        if (failure.empty() && (i >= expected.size() || PQresultStatus(r) != expected[i])) {
          failure = PQresultErrorMessage(r);
          if (failure.empty()) failure = std::string("unexpected answer ") + PQresStatus(PQresultStatus(r));
        }
      }
    } else {
      failure = PQerrorMessage(conn_);
    }
    bool lost = PQstatus(conn_) != CONNECTION_OK;
    if (failure.empty() && results.size() != expected.size())
      failure = lost ? PQerrorMessage(conn_) : "answer cut short";
    // A COMMIT in a transaction that had failed answers "ROLLBACK".
    if (failure.empty() && atCommit && std::strcmp(PQcmdStatus(results.back().get()), "COMMIT") != 0)
      failure = "the transaction was rolled back";
    if (failure.empty()) {
      if (begins) results.erase(results.begin());
      return results;
    }
    // Whether the COMMIT may have taken effect: not when nothing was sent,
    // nor when the answer to the first of several statements says the
    // server ended the session instead (it is shutting down): each
    // statement is answered before the next one runs.
    bool refusedFirst = false;
    if (!results.empty() && expected.size() > 1) {
      const char* state = PQresultErrorField(results.front().get(), PG_DIAG_SQLSTATE);
      refusedFirst = state && std::strncmp(state, "57P", 3) == 0;
    }
    throw DatabaseError(std::string(what) + ": " + oneLine(failure), lost, lost && atCommit && sent && !refusedFirst);
  }

  Result query(const char* sql, const std::vector<std::string>& params, ExecStatusType expected, const char* what) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError(std::string(what) + ": no connection", true);
    if (beginPending_) {
      beginPending_ = false;
      exchange("BEGIN", {PGRES_COMMAND_OK}, "begin", false);
    }
    std::vector<const char*> values;
    for (auto& p : params) values.push_back(p.c_str());
    Result r(PQexecParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(), nullptr, nullptr, 0),
             &PQclear);
    if (r && PQresultStatus(r.get()) == expected) return r;
    bool lost = PQstatus(conn_) != CONNECTION_OK;
    throw DatabaseError(std::string(what) + ": " + oneLine(PQerrorMessage(conn_)), lost);
  }

  std::string address_;
  PGconn* conn_ = nullptr;
  bool beginPending_ = false;  // begin() was called, and BEGIN goes with the next statement
  bool sharded_ = false;       // the schema splits totals in shares (version 4 on)
  int shard_ = 1;              // this connection's share
  bool addPrepared_ = false;   // this connection holds the batch's statement
};

}  // namespace

std::unique_ptr<LeaderboardDatabase> openPostgresLeaderboard(const std::string& address) {
  return std::make_unique<PostgresLeaderboard>(address);
}

}  // namespace services
