#include "LeaderboardStore.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace services {

LeaderboardStore::LeaderboardStore(const std::filesystem::path& file) {
  if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot open " + file.string() + ": " + why);
  }
  sqlite3_busy_timeout(db_, 2000);
  // WAL keeps reads off the writers' way; NORMAL syncs at checkpoints, so a
  // crash of this program loses nothing and a power cut at most the last adds.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "PRAGMA wal_autocheckpoint=0;"
      "CREATE TABLE IF NOT EXISTS scores (name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS scores_by_score ON scores (score DESC, name);";
  char* err = nullptr;
  if (sqlite3_exec(db_, setup, nullptr, nullptr, &err) != SQLITE_OK) {
    std::string why = err ? err : "unknown error";
    sqlite3_free(err);
    sqlite3_close(db_);
    db_ = nullptr;
    throw std::runtime_error("cannot set up " + file.string() + ": " + why);
  }
  check(sqlite3_prepare_v2(db_,
                           "INSERT INTO scores (name, score) VALUES (?1, ?2) "
                           "ON CONFLICT (name) DO UPDATE SET score = excluded.score",
                           -1, &upsert_, nullptr),
        "prepare");
  check(sqlite3_prepare_v2(db_, "SELECT name, score FROM scores ORDER BY score DESC, name LIMIT ?1 OFFSET ?2", -1,
                           &select_, nullptr),
        "prepare");
  if (sqlite3_open_v2(file.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) !=
      SQLITE_OK) {
    sqlite3_close(checkpointDb_);
    checkpointDb_ = nullptr;
    throw std::runtime_error("cannot open " + file.string() + " a second time");
  }
  sqlite3_busy_timeout(checkpointDb_, 2000);
  checkpointer_ = std::thread([this] { checkpointLoop(); });
}

void LeaderboardStore::checkpointLoop() {
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    stopSignal_.wait_for(lock, std::chrono::milliseconds(500));
    lock.unlock();
    sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    lock.lock();
  }
}

LeaderboardStore::~LeaderboardStore() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  sqlite3_close(checkpointDb_);
  sqlite3_finalize(upsert_);
  sqlite3_finalize(select_);
  sqlite3_close(db_);
}

void LeaderboardStore::check(int rc, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db_));
}

void LeaderboardStore::set(const std::string& name, int32_t score) {
  std::lock_guard lock(mutex_);
  sqlite3_reset(upsert_);
  sqlite3_bind_text(upsert_, 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(upsert_, 2, score);
  int rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  check(rc, "add");
}

std::vector<Row> LeaderboardStore::list(int64_t offset, int64_t count) {
  std::lock_guard lock(mutex_);
  std::vector<Row> out;
  sqlite3_reset(select_);
  sqlite3_bind_int64(select_, 1, count);
  sqlite3_bind_int64(select_, 2, offset);
  int rc;
  while ((rc = sqlite3_step(select_)) == SQLITE_ROW) {
    Row r;
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 0));
    r.name.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(select_, 0)));
    r.score = sqlite3_column_int(select_, 1);
    out.push_back(std::move(r));
  }
  sqlite3_reset(select_);
  check(rc, "list");
  return out;
}

}  // namespace services
