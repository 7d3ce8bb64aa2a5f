#include "LeaderboardStore.h"

#include <algorithm>
#include <cstdio>
#include <future>

#include "CountryNames.h"
#include "engine/core/Random.h"

namespace services {

namespace {

int64_t secondsNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void say(const std::string& line) { std::fprintf(stderr, "popit-services: %s\n", line.c_str()); }

}  // namespace

LeaderboardStore::LeaderboardStore(std::unique_ptr<LeaderboardDatabase> db, StoreOptions options)
    : db_(std::move(db)), options_(options), kind_(db_->kind()), instance_(engine::randomCode(16)) {
  db_->migrate([](const std::string& name) { return canonicalCountryName(name); });
  db_->forgetKeysBefore(secondsNow());
  reload();
  thread_ = std::thread([this] { run(); });
}

LeaderboardStore::~LeaderboardStore() { close(); }

void LeaderboardStore::close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void LeaderboardStore::add(Add add, std::function<void(Outcome)> done) {
  {
    std::lock_guard lock(mutex_);
    if (!stopping_) {
      if (queue_.empty()) firstQueued_ = std::chrono::steady_clock::now();
      queue_.push_back({std::move(add), std::move(done)});
      if (queue_.size() == 1 || queue_.size() >= options_.batchAdds) wake_.notify_all();
      return;
    }
  }
  done(Outcome::Unavailable);
}

LeaderboardStore::Outcome LeaderboardStore::addAndWait(Add a) {
  auto promise = std::make_shared<std::promise<Outcome>>();
  auto future = promise->get_future();
  add(std::move(a), [promise](Outcome o) { promise->set_value(o); });
  return future.get();
}

std::shared_ptr<const Snapshot> LeaderboardStore::snapshot() const {
  std::lock_guard lock(snapshotMutex_);
  return snapshot_;
}

int32_t LeaderboardStore::score(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto it = scores_.find(name);
  return it == scores_.end() ? 0 : it->second;
}

bool LeaderboardStore::available() const {
  std::lock_guard lock(mutex_);
  return available_;
}

void LeaderboardStore::run() {
  using Clock = std::chrono::steady_clock;
  auto nextReload = Clock::now() + options_.reloadTime;
  auto nextForget = Clock::now() + std::chrono::minutes(10);
  std::unique_lock lock(mutex_);
  while (true) {
    auto now = Clock::now();
    if (queue_.empty()) {
      if (stopping_) break;
      auto until = db_->shared() ? std::min(nextReload, nextForget) : nextForget;
      if (now < until) {
        wake_.wait_until(lock, until, [this] { return stopping_ || !queue_.empty(); });
        continue;
      }
    } else if (!stopping_ && queue_.size() < options_.batchAdds && now < firstQueued_ + options_.batchTime) {
      // The batch stays open a little, so that the adds of many games share one commit.
      wake_.wait_until(lock, firstQueued_ + options_.batchTime,
                       [this] { return stopping_ || queue_.size() >= options_.batchAdds; });
      continue;
    }
    std::vector<Pending> batch;
    batch.swap(queue_);
    lock.unlock();
    if (!batch.empty()) commitBatch(batch);
    // Between batches, however busy: the other instances' commits show
    // within a reload time and a batch, and old keys go even under a load
    // that never lets the queue run dry.
    now = Clock::now();
    if (db_->shared() && now >= nextReload) {
      reload();
      nextReload = Clock::now() + options_.reloadTime;
    }
    if (now >= nextForget) {
      try {
        db_->forgetKeysBefore(secondsNow());
      } catch (const DatabaseError& e) {
        say(std::string("leaderboard: cannot forget old keys: ") + e.what());
      }
      nextForget = Clock::now() + std::chrono::minutes(10);
    }
    lock.lock();
  }
}

void LeaderboardStore::commitBatch(std::vector<Pending>& batch) {
  auto answer = [&](const std::vector<Outcome>& outcomes) {
    for (size_t i = 0; i < batch.size(); ++i) batch[i].done(outcomes[i]);
  };
  std::vector<Outcome> outcomes(batch.size(), Outcome::Stored);
  std::vector<Outcome> refused(batch.size(), Outcome::Unavailable);
  bool wasAvailable = available();
  if (!wasAvailable && !db_->reconnect()) {
    refusedLately_ += batch.size();
    sayRefused("the " + kind_ + " database is not answering");
    return answer(refused);
  }

  // The marker tells, after a COMMIT cut off, whether this batch got in.
  std::string marker = "batch." + instance_ + "." + std::to_string(++batches_);
  std::vector<std::string> keys{marker};
  std::vector<int> keyOf(batch.size(), -1);
  std::map<std::string, int> seen;
  for (size_t i = 0; i < batch.size(); ++i) {
    const std::string& key = batch[i].add.key;
    if (key.empty()) continue;
    if (auto it = seen.find(key); it != seen.end()) {
      outcomes[i] = Outcome::Repeated;  // the same key twice in one batch counts once
      continue;
    }
    keyOf[i] = static_cast<int>(keys.size());
    seen.emplace(key, keyOf[i]);
    keys.push_back(key);
  }

  // Each country's adds folded in the order they came: a total sent
  // replaces what came before it, a difference adds to it. Adds whose key
  // was not new are repeats.
  auto fold = [&](const std::vector<bool>& fresh, std::vector<Outcome>& out) {
    std::vector<ScoreChange> changes;
    std::map<std::string, size_t> changeOf;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (out[i] == Outcome::Repeated) continue;
      if (keyOf[i] >= 0 && !fresh[keyOf[i]]) {
        out[i] = Outcome::Repeated;
        continue;
      }
      const Add& a = batch[i].add;
      auto [it, added] = changeOf.emplace(a.name, changes.size());
      if (added) changes.push_back({a.name, false, 0, 0});
      ScoreChange& c = changes[it->second];
      if (a.base) {
        c.delta += int64_t{a.score} - *a.base;
      } else {
        c.set = true;
        c.value = a.score;
        c.delta = 0;
      }
    }
    // In name order, so that instances sharing a database always take the
    // rows' locks in the same order and never wait on one another in a circle.
    std::sort(changes.begin(), changes.end(),
              [](const ScoreChange& a, const ScoreChange& b) { return a.name < b.name; });
    return changes;
  };

  try {
    const int64_t expires = secondsNow() + options_.keyLifetimeSeconds;
    // Most batches bring only new keys: then all of it goes in one exchange.
    std::vector<Outcome> allNew = outcomes;
    std::vector<ScoreChange> changes = fold(std::vector<bool>(keys.size(), true), allNew);
    std::vector<int32_t> scores;
    if (auto quick = db_->commitIfAllNew(keys, expires, changes)) {
      scores = std::move(*quick);
      outcomes = std::move(allNew);
    } else {
      db_->rollback();
      db_->begin();
      changes = fold(db_->insertKeys(keys, expires), outcomes);
      scores = db_->applyAndCommit(changes);
    }
    {
      std::lock_guard lock(mutex_);
      available_ = true;
      for (size_t i = 0; i < changes.size(); ++i) {
        auto it = scores_.find(changes[i].name);
        if (it != scores_.end()) order_.erase({-int64_t{it->second}, it->first});
        scores_[changes[i].name] = scores[i];
        order_.insert({-int64_t{scores[i]}, changes[i].name});
      }
    }
    if (!wasAvailable) say("leaderboard: the " + kind_ + " database answers again");
    if (!changes.empty()) publish();
    return answer(outcomes);
  } catch (const DatabaseError& e) {
    db_->rollback();
    if (e.outcomeUnknown) say(std::string("leaderboard: a commit was cut off: ") + e.what());
    if (e.outcomeUnknown && settleUnknown(marker)) {
      reload();
      return answer(outcomes);
    }
    if (e.connectionLost) {
      std::lock_guard lock(mutex_);
      available_ = false;
    }
    refusedLately_ += batch.size();
    sayRefused(e.what());
    return answer(refused);
  }
}

void LeaderboardStore::sayRefused(const std::string& why) {
  // One line for the adds refused in a second: while the database is away
  // that is every add, and a log that fills up would stop this thread.
  auto t = std::chrono::steady_clock::now();
  if (t < lastRefusalLine_ + std::chrono::seconds(1)) return;
  say("leaderboard refused " + std::to_string(refusedLately_) + " adds with 503: " + why);
  refusedLately_ = 0;
  lastRefusalLine_ = t;
}

bool LeaderboardStore::settleUnknown(const std::string& marker) {
  // Until the database answers again, the adds are neither confirmed nor
  // refused: either could be false. After a minute their clients have
  // given up waiting (and count them as possibly stored) long ago.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < giveUp) {
    try {
      if (db_->reconnect()) {
        bool in = db_->hasKey(marker);
        say(std::string("leaderboard: the batch cut off at its commit ") + (in ? "got in" : "did not get in"));
        return in;
      }
    } catch (const DatabaseError&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

void LeaderboardStore::reload() {
  std::vector<Row> rows;
  // While the database is away the rows shown stay as they were; the next
  // read that reaches it brings them up to date.
  if (!available() && !db_->reconnect()) return;
  try {
    rows = db_->all();
  } catch (const DatabaseError& e) {
    say(std::string("leaderboard: cannot read the rows: ") + e.what());
    if (e.connectionLost) {
      std::lock_guard lock(mutex_);
      available_ = false;
    }
    return;
  }
  // Another instance's commits come this way; most reads find none.
  if (auto now = snapshot(); now && now->rows == rows) return;
  // Built aside: the lock is held only for the swap.
  std::map<std::string, int32_t> scores;
  std::set<std::pair<int64_t, std::string>> order;
  for (auto& r : rows) {
    scores.emplace_hint(scores.end(), r.name, r.score);
    order.emplace_hint(order.end(), -int64_t{r.score}, r.name);
  }
  {
    std::lock_guard lock(mutex_);
    scores_.swap(scores);
  }
  order_.swap(order);
  publish();
}

void LeaderboardStore::publish() {
  // Only this thread changes order_, so it is read here without the lock.
  auto next = std::make_shared<Snapshot>();
  next->rows.reserve(order_.size());
  std::string text;
  for (auto& [negative, name] : order_) {
    next->rows.push_back({name, static_cast<int32_t>(-negative)});
    text += name;
    text += '|';
    text += std::to_string(-negative);
    text += '\n';
  }
  next->text = std::make_shared<const std::string>(std::move(text));
  std::shared_ptr<const Snapshot> old;
  std::lock_guard lock(snapshotMutex_);
  old = std::move(snapshot_);  // freed after the lock, unless a reader still holds it
  snapshot_ = std::move(next);
}

}  // namespace services
