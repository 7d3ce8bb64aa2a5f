#pragma once
// The leaderboard of popit-services over one database. Adds are summed per
// country and committed together in short batches on the store's thread,
// each answered only once its batch is in; lists are read from the rows as
// of the last commit, which no writer locks.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "LeaderboardDatabase.h"

namespace services {

struct StoreOptions {
  // How long a batch stays open for more adds after its first. With 0 a
  // batch is what came while the last one committed: batches grow with the
  // load, and a lone add waits for nothing but its own commit.
  std::chrono::milliseconds batchTime{0};
  size_t batchAdds = 2000;  // a batch closes sooner with this many
  int64_t keyLifetimeSeconds = 2 * 24 * 3600;
  // How often a shared database's rows are read again (other instances write
  // there too), between batches however busy: the lists are at most this
  // old, and a batch.
  std::chrono::milliseconds reloadTime{1000};
};

// The rows as of one commit, highest score first, with the full list's text.
struct Snapshot {
  std::vector<Row> rows;
  std::shared_ptr<const std::string> text;  // "name|score\n" per row
};

class LeaderboardStore {
 public:
  // Migrates the database's schema and reads its rows; throws DatabaseError.
  explicit LeaderboardStore(std::unique_ptr<LeaderboardDatabase> db, StoreOptions options = {});
  ~LeaderboardStore();
  LeaderboardStore(const LeaderboardStore&) = delete;
  LeaderboardStore& operator=(const LeaderboardStore&) = delete;

  struct Add {
    std::string name;  // a known spelling
    int32_t score = 0;
    // With a key, the game's total as it read it: `score` - `base` is added
    // once for the key. Without, `score` becomes the row's total.
    std::optional<int32_t> base;
    std::string key;
  };
  enum class Outcome {
    Stored,       // committed
    Repeated,     // its key was committed before: nothing added again
    Unavailable,  // the database refused or is away: nothing stored
  };
  // Queues an add; `done` runs on the store's thread once it is decided.
  void add(Add add, std::function<void(Outcome)> done);
  // The same, waiting for the outcome.
  Outcome addAndWait(Add add);

  std::shared_ptr<const Snapshot> snapshot() const;
  // The row's score as of the last commit, 0 when it has none.
  int32_t score(const std::string& name) const;
  // Whether the last batch reached the database.
  bool available() const;
  const std::string& kind() const { return kind_; }

  // Commits what is queued, answers it, and refuses every later add.
  void close();

 private:
  struct Pending {
    Add add;
    std::function<void(Outcome)> done;
  };
  void run();
  void commitBatch(std::vector<Pending>& batch);
  bool settleUnknown(const std::string& marker);
  void sayRefused(const std::string& why);
  void reload();
  void publish();

  std::unique_ptr<LeaderboardDatabase> db_;
  StoreOptions options_;
  std::string kind_;
  std::string instance_;  // names this process's batch markers
  uint64_t batches_ = 0;
  size_t refusedLately_ = 0;  // adds refused since the last line that said so
  std::chrono::steady_clock::time_point lastRefusalLine_;

  mutable std::mutex mutex_;  // everything below
  std::condition_variable wake_;
  std::vector<Pending> queue_;
  std::chrono::steady_clock::time_point firstQueued_;
  bool stopping_ = false;
  bool available_ = true;
  std::map<std::string, int32_t> scores_;
  mutable std::mutex snapshotMutex_;  // the pointer below only
  std::shared_ptr<const Snapshot> snapshot_;

  // The store thread's own order of the rows, kept along with scores_.
  std::set<std::pair<int64_t, std::string>> order_;
  std::thread thread_;
};

}  // namespace services
