#pragma once
// The leaderboard rows of popit-services in one SQLite file: one row per
// name with its score. Safe to use from the server's worker threads.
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
  // and before an add waits for one that starts the log over: about 6 MB.
  static constexpr int kCheckpointFrames = 256;
  static constexpr int kRestartFrames = 1536;

  void check(int rc, const char* what);
  void checkpointLoop();
  std::mutex mutex_;
  int walFrames_ = 0;  // frames in the log after the last commit
  engine::SqliteDb db_;
  engine::SqliteStatement upsert_;
  std::mutex readMutex_;
  engine::SqliteDb readDb_;
  engine::SqliteStatement select_;
  // Checkpoints (and their fsync) run on a thread and connection of their
  // own, so that no request waits for the disk.
  engine::SqliteDb checkpointDb_;
  std::mutex checkpointMutex_;  // one checkpoint at a time, of either connection
  std::thread checkpointer_;
  std::mutex stopMutex_;
  std::condition_variable stopSignal_;
  bool stopping_ = false;
  bool checkpointWanted_ = false;
};

}  // namespace services
