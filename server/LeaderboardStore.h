#pragma once
// The leaderboard rows of popit-services in one SQLite file: one row per
// name with its score. Safe to use from the server's worker threads.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/store/Sqlite.h"

namespace services {

struct Row {
  std::string name;
  int32_t score = 0;
};

class LeaderboardStore {
 public:
  // Opens (creating when needed) the file; throws std::runtime_error on failure.
  explicit LeaderboardStore(const std::filesystem::path& file);
  ~LeaderboardStore();
  LeaderboardStore(const LeaderboardStore&) = delete;
  LeaderboardStore& operator=(const LeaderboardStore&) = delete;

  // Sets the row's score to `score`, creating the row when it is new.
  void set(const std::string& name, int32_t score);
  // Rows from `offset`, at most `count` (-1: all), highest score first.
  std::vector<Row> list(int64_t offset, int64_t count);

 private:
  // Log frames (a page each) before the thread is woken for a checkpoint,
  // before it makes the adds wait while the log starts over (about 4 MB),
  // and before an add does that itself, the thread being behind (about 6 MB).
  static constexpr int kCheckpointFrames = 256;
  static constexpr int kRestartFrames = 1024;
  static constexpr int kForceRestartFrames = 1536;

  struct Pending {
    const std::string* name;
    int32_t score;
    std::string* error;  // "" when it is stored
    bool* done;
  };
  // One transaction for the batch; "" or why it failed (and then stored none).
  std::string commit(const std::vector<Pending>& batch);
  void restartLog(engine::SqliteDb& db);
  void checkpointLoop();

  std::mutex mutex_;  // the queue below
  std::condition_variable committed_;
  std::vector<Pending> queue_;
  bool writing_ = false;           // a batch (or a restart of the log) holds the writer
  std::atomic<int> walFrames_{0};  // frames in the log after the last commit
  engine::SqliteDb db_;
  engine::SqliteStatement upsert_;
  std::mutex readMutex_;
  engine::SqliteDb readDb_;
  engine::SqliteStatement select_;
  // Checkpoints (and their fsync) run on a thread and connection of their
  // own, so that adds seldom wait for the disk.
  engine::SqliteDb checkpointDb_;
  std::mutex checkpointMutex_;  // one checkpoint at a time, of either connection
  std::thread checkpointer_;
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  bool checkpointWanted_ = false;
};

}  // namespace services
