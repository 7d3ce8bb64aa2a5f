#include "LeaderboardStore.h"

#include <sqlite3.h>

#include <chrono>
#include <stdexcept>

namespace services {

LeaderboardStore::LeaderboardStore(const std::filesystem::path& file) {
  if (db_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX) != SQLITE_OK) {
    std::string why = db_.message();
    db_.close();
    throw std::runtime_error("cannot open " + file.string() + ": " + why);
  }
  sqlite3_busy_timeout(db_.get(), 2000);
  // WAL keeps reads off the writers' way; NORMAL syncs at checkpoints, so a
  // crash of this program loses nothing and a power cut at most the last adds.
  // Checkpoints are this class's own (the hook below); a log that restarts
  // is cut back to the size limit.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "PRAGMA wal_autocheckpoint=0;"
      "PRAGMA journal_size_limit=4194304;"
      "CREATE TABLE IF NOT EXISTS scores (name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS scores_by_score ON scores (score DESC, name);";
  if (db_.exec(setup) != SQLITE_OK) {
    std::string why = db_.message();
    db_.close();
    throw std::runtime_error("cannot set up " + file.string() + ": " + why);
  }
  if (upsert_.prepare(db_,
                      "INSERT INTO scores (name, score) VALUES (?1, ?2) "
                      "ON CONFLICT (name) DO UPDATE SET score = excluded.score") != SQLITE_OK)
    throw std::runtime_error("prepare: " + db_.message());
  // Lists read on a connection of their own, so that an add waiting for a
  // checkpoint holds up no list.
  if (readDb_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX) != SQLITE_OK) {
    readDb_.close();
    throw std::runtime_error("cannot open " + file.string() + " a second time");
  }
  sqlite3_busy_timeout(readDb_.get(), 2000);
  if (select_.prepare(readDb_, "SELECT name, score FROM scores ORDER BY score DESC, name LIMIT ?1 OFFSET ?2") !=
      SQLITE_OK)
    throw std::runtime_error("prepare: " + readDb_.message());
  sqlite3_wal_hook(
      db_.get(),
      [](void* self, sqlite3*, const char*, int frames) {
        static_cast<LeaderboardStore*>(self)->walFrames_ = frames;
        return SQLITE_OK;
      },
      this);
  if (checkpointDb_.open(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX) != SQLITE_OK) {
    checkpointDb_.close();
    throw std::runtime_error("cannot open " + file.string() + " a second time");
  }
  sqlite3_busy_timeout(checkpointDb_.get(), 2000);
  // A connection checkpoints only once it has read the file and so knows
  // that it is in WAL mode.
  if (checkpointDb_.exec("SELECT count(*) FROM sqlite_master") != SQLITE_OK)
    throw std::runtime_error("cannot read " + file.string() + ": " + checkpointDb_.message());
  checkpointer_ = std::thread([this] { checkpointLoop(); });
}

void LeaderboardStore::checkpointLoop() {
  std::unique_lock lock(stopMutex_);
  while (!stopping_) {
    stopSignal_.wait_for(lock, std::chrono::milliseconds(500), [this] { return stopping_ || checkpointWanted_; });
    checkpointWanted_ = false;
    lock.unlock();
    // Most of the log is copied while adds go on; under steady adds the log
    // never gets to start over that way, so past kRestartFrames the adds
    // wait for the rest of it (a few pages and two syncs).
    {
      std::lock_guard one(checkpointMutex_);
      sqlite3_wal_checkpoint_v2(checkpointDb_.get(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
    if (walFrames_ >= kRestartFrames) {
      std::unique_lock queue(mutex_);
      committed_.wait(queue, [this] { return !writing_; });
      writing_ = true;
      queue.unlock();
      restartLog(checkpointDb_);
      queue.lock();
      writing_ = false;
      committed_.notify_all();
    }
    lock.lock();
  }
}

void LeaderboardStore::restartLog(engine::SqliteDb& db) {
  // SQLite refuses a second checkpoint at once rather than wait for the first.
  std::lock_guard one(checkpointMutex_);
  if (sqlite3_wal_checkpoint_v2(db.get(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr) == SQLITE_OK)
    walFrames_ = 0;  // the next commit starts the log over
}

LeaderboardStore::~LeaderboardStore() {
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopSignal_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

std::string LeaderboardStore::commit(const std::vector<Pending>& batch) {
  if (db_.exec("BEGIN IMMEDIATE") != SQLITE_OK) return "add: " + db_.message();
  for (const Pending& p : batch) {
    engine::SqliteReset r{upsert_};
    upsert_.bind(1, *p.name);
    upsert_.bind(2, p.score);
    if (upsert_.step() != SQLITE_DONE) {
      std::string why = "add: " + db_.message();
      db_.exec("ROLLBACK");
      return why;
    }
  }
  if (db_.exec("COMMIT") != SQLITE_OK) {
    std::string why = "add: " + db_.message();
    if (db_.inTransaction()) db_.exec("ROLLBACK");
    return why;
  }
  // A net under the thread's checkpoints, for when it falls behind.
  if (walFrames_ >= kForceRestartFrames) restartLog(db_);
  if (walFrames_ >= kCheckpointFrames) {
    {
      std::lock_guard stop(stopMutex_);
      checkpointWanted_ = true;
    }
    stopSignal_.notify_all();
  }
  return "";
}

void LeaderboardStore::set(const std::string& name, int32_t score) {
  // Adds that arrive while one transaction commits go together into the
  // next: one commit for many, and each answered only once it is in.
  std::string error;
  bool done = false;
  std::unique_lock lock(mutex_);
  queue_.push_back({&name, score, &error, &done});
  while (!done) {
    if (writing_) {
      committed_.wait(lock);
      continue;
    }
    writing_ = true;
    std::vector<Pending> batch;
    batch.swap(queue_);
    lock.unlock();
    std::string failed = commit(batch);
    lock.lock();
    for (const Pending& p : batch) {
      *p.error = failed;
      *p.done = true;
    }
    writing_ = false;
    committed_.notify_all();
  }
  if (!error.empty()) throw std::runtime_error(error);
}

std::vector<Row> LeaderboardStore::list(int64_t offset, int64_t count) {
  std::lock_guard lock(readMutex_);
  std::vector<Row> out;
  engine::SqliteReset r{select_};
  select_.bind(1, count);
  select_.bind(2, offset);
  int rc;
  while ((rc = select_.step()) == SQLITE_ROW) out.push_back({select_.text(0), select_.int32(1)});
  if (rc != SQLITE_DONE) throw std::runtime_error("list: " + readDb_.message());
  return out;
}

}  // namespace services
