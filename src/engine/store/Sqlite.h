#pragma once
// A small hold on SQLite, shared by the preference store and the local
// services' leaderboard: a connection and prepared statements that close and
// finalize themselves. Result codes stay SQLite's own, so that callers can
// tell a busy file from a damaged one.
#include <cstdint>
#include <filesystem>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqliteDb {
 public:
  SqliteDb() = default;
  ~SqliteDb() { close(); }
  SqliteDb(const SqliteDb&) = delete;
  SqliteDb& operator=(const SqliteDb&) = delete;

  // sqlite3_open_v2 with `flags`. A failed open keeps the handle (for its
  // message) until close().
  int open(const std::filesystem::path& file, int flags);
  // Closes once the last statement is finalized.
  void close();
  explicit operator bool() const { return db_ != nullptr; }
  sqlite3* get() const { return db_; }

  int exec(const char* sql);
  // Whether a transaction is open.
  bool inTransaction() const;
  // SQLite's words for the last failure ("out of memory" with no connection).
  std::string message() const;
  // The words for `rc`, with the system's reason where the system failed.
  std::string describe(int rc) const;
  // errno of the last failed system call, 0 when there was none.
  int systemErrno() const;

 private:
  sqlite3* db_ = nullptr;
};

class SqliteStatement {
 public:
  SqliteStatement() = default;
  ~SqliteStatement() { finalize(); }
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Prepared for many uses; SQLITE_OK or the failure's code.
  int prepare(const SqliteDb& db, const char* sql);
  void finalize();

  // Texts are bound without a copy: they must outlive the next reset().
  void bind(int i, const std::string& text);
  void bind(int i, const char* text);
  void bind(int i, int32_t v);
  void bind(int i, int64_t v);
  int step();
  // Ready for the next use, with no values bound.
  void reset();

  std::string text(int col) const;
  int32_t int32(int col) const;
  int64_t int64(int col) const;
  bool isInteger(int col) const;

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Resets a statement on every way out of a scope.
struct SqliteReset {
  SqliteStatement& statement;
  ~SqliteReset() { statement.reset(); }
};

}  // namespace engine
