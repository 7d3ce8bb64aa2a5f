// The leaderboard in a PostgreSQL database that several instances share.
#include <libpq-fe.h>

#include <cstring>
#include <memory>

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
    Result r = query("SELECT name, score FROM scores ORDER BY score DESC, name", {}, PGRES_TUPLES_OK, "list");
    std::vector<Row> out;
    int n = PQntuples(r.get());
    out.reserve(n);
    for (int i = 0; i < n; ++i)
      out.push_back({PQgetvalue(r.get(), i, 0), static_cast<int32_t>(std::atol(PQgetvalue(r.get(), i, 1)))});
    return out;
  }

  void begin() override { query("BEGIN", {}, PGRES_COMMAND_OK, "begin"); }

  std::vector<bool> insertKeys(const std::vector<std::string>& keys, int64_t expires) override {
    std::vector<bool> fresh(keys.size(), false);
    if (keys.empty()) return fresh;
    // One statement for the whole batch, in key order (as the rows are, so
    // that two instances never wait on each other's keys in a circle); the
    // keys that were new come back.
    Result r = query(
        "INSERT INTO idempotency_keys (key, expires) SELECT k, $2::bigint FROM unnest($1::text[]) AS k ORDER BY k "
        "ON CONFLICT DO NOTHING RETURNING key",
        {textArray(keys), std::to_string(expires)}, PGRES_TUPLES_OK, "key");
    std::vector<std::string> inserted;
    for (int i = 0; i < PQntuples(r.get()); ++i) inserted.emplace_back(PQgetvalue(r.get(), i, 0));
    for (size_t k = 0; k < keys.size(); ++k)
      for (auto& in : inserted)
        if (in == keys[k]) fresh[k] = true;
    return fresh;
  }

  std::vector<int32_t> apply(const std::vector<ScoreChange>& changes) override {
    std::vector<int32_t> out;
    for (auto& c : changes) {
      Result r = query(
          "INSERT INTO scores (name, score) VALUES ($1, greatest(-2147483648, least(2147483647, $2::bigint + "
          "$3::bigint))) "
          "ON CONFLICT (name) DO UPDATE SET score = greatest(-2147483648, least(2147483647, "
          "(CASE WHEN $4::boolean THEN $2::bigint ELSE scores.score END) + $3::bigint)) RETURNING score",
          {c.name, std::to_string(c.set ? c.value : 0), std::to_string(c.delta), c.set ? "true" : "false"},
          PGRES_TUPLES_OK, "add");
      out.push_back(static_cast<int32_t>(std::atol(PQgetvalue(r.get(), 0, 0))));
    }
    return out;
  }

  void commit() override {
    Result r(PQexec(conn_, "COMMIT"), &PQclear);
    if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK) return;
    bool lost = PQstatus(conn_) != CONNECTION_OK;
    // Cut off before the answer came: the COMMIT may have taken effect.
    throw DatabaseError("commit: " + oneLine(PQerrorMessage(conn_)), lost, lost);
  }

  void rollback() noexcept override {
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
    if (PQntuples(r.get()) > 0) return std::atoi(PQgetvalue(r.get(), 0, 0));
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
      default:
        return {};
    }
  }

  void deleteRow(const std::string& name) override {
    query("DELETE FROM scores WHERE name = $1", {name}, PGRES_COMMAND_OK, "delete");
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
    return true;
  }

  void close() {
    if (conn_) PQfinish(conn_);
    conn_ = nullptr;
  }

  Result query(const char* sql, const std::vector<std::string>& params, ExecStatusType expected, const char* what) {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) throw DatabaseError(std::string(what) + ": no connection", true);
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
};

}  // namespace

std::unique_ptr<LeaderboardDatabase> openPostgresLeaderboard(const std::string& address) {
  return std::make_unique<PostgresLeaderboard>(address);
}

}  // namespace services
