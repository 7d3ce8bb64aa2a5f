/*
 * Wraps SQLite's C calls so that a connection and its statements each own one handle. A statement
 * is prepared on an open connection, then bound, stepped, read and reset for the next round.
 * Failures come back as SQLite's codes.
 */
#include "engine/store/Sqlite.h"

#include <sqlite3.h>

#include <cstring>

namespace engine {

int SqliteDb::open(const std::filesystem::path& file, int flags) {
  close();
  return sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
}

void SqliteDb::close() {
  sqlite3_close_v2(db_);
  db_ = nullptr;
}

int SqliteDb::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

bool SqliteDb::inTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

std::string SqliteDb::message() const { return db_ ? sqlite3_errmsg(db_) : "out of memory"; }

std::string SqliteDb::describe(int rc) const {
  // With a connection, the words are those of its latest failure, whatever rc is, so ask before
  // running anything else on it.
  std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff
  // gives 10, SQLITE_IOERR.
  int primary = rc & 0xff;
  int sys = systemErrno();
  if (sys != 0 && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN || primary == SQLITE_FULL))
    msg += std::string(": ") + std::strerror(sys);
  return msg;
}

int SqliteDb::systemErrno() const { return db_ ? sqlite3_system_errno(db_) : 0; }

int SqliteStatement::prepare(const SqliteDb& db, const char* sql) {
  finalize();
  return sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
}

void SqliteStatement::finalize() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

void SqliteStatement::bind(int i, const std::string& text) {
  sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void SqliteStatement::bind(int i, const char* text) { sqlite3_bind_text(stmt_, i, text, -1, SQLITE_STATIC); }

void SqliteStatement::bind(int i, int32_t v) { sqlite3_bind_int(stmt_, i, v); }

void SqliteStatement::bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }

int SqliteStatement::step() { return sqlite3_step(stmt_); }

void SqliteStatement::reset() {
  // Resetting alone keeps the bound values, and with them pointers to texts the caller may since
  // have freed.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::text(int col) const {
  auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // The size is asked for after the text, since fetching the text may convert the value and change
  // its length. SQL NULL gives a null pointer and reads as "".
  return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col))) : std::string();
}

int32_t SqliteStatement::int32(int col) const { return sqlite3_column_int(stmt_, col); }

int64_t SqliteStatement::int64(int col) const { return sqlite3_column_int64(stmt_, col); }

bool SqliteStatement::isInteger(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_INTEGER; }

}  // namespace engine
