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
    : options_(options), kind_(db->kind()), instance_(engine::randomCode(16)) {
  db->migrate([](const std::string& name) { return canonicalCountryName(name); });
  db->forgetKeysBefore(secondsNow());
  lanes_.push_back(std::make_unique<Lane>());
  lanes_[0]->db = std::move(db);
  while (lanes_.size() < std::max<size_t>(options_.connections, 1)) {
    auto more = lanes_[0]->db->another();
    if (!more) break;
    lanes_.push_back(std::make_unique<Lane>());
    lanes_.back()->db = std::move(more);
  }
  reload(*lanes_[0]);
  for (size_t i = 0; i < lanes_.size(); ++i) {
    Lane& lane = *lanes_[i];
    lane.thread = std::thread([this, &lane, i] { run(lane, i == 0); });
  }
}

LeaderboardStore::~LeaderboardStore() { close(); }

void LeaderboardStore::close() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& lane : lanes_)
    if (lane->thread.joinable()) lane->thread.join();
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

void LeaderboardStore::run(Lane& lane, bool first) {
  using Clock = std::chrono::steady_clock;
  auto nextReload = Clock::now() + options_.reloadTime;
  auto nextForget = Clock::now() + std::chrono::minutes(10);
  std::unique_lock lock(mutex_);
  while (true) {
    auto now = Clock::now();
    if (queue_.empty()) {
      if (stopping_) break;
      if (!first) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        continue;
      }
      auto until = lane.db->shared() ? std::min(nextReload, nextForget) : nextForget;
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
    if (!batch.empty()) ++committing_;
    lock.unlock();
    if (!batch.empty()) {
      commitBatch(lane, batch);
      lock.lock();
      --committing_;
      // Once no batch is on its way and none waits, the totals are read
      // again if two batches' commits crossed.
      bool settle = overlapped_ && committing_ == 0 && queue_.empty();
      if (settle) overlapped_ = false;
      lock.unlock();
      if (settle) reload(lane);
    }
    if (!first) {
      lock.lock();
      continue;
    }
    // Between batches, however busy: the other instances' commits show
    // within a reload time and a batch, and old keys go even under a load
    // that never lets the queue run dry.
    now = Clock::now();
    if (lane.db->shared() && now >= nextReload) {
      reload(lane);
      nextReload = Clock::now() + options_.reloadTime;
    }
    if (now >= nextForget) {
      try {
        lane.db->forgetKeysBefore(secondsNow());
      } catch (const DatabaseError& e) {
        say(std::string("leaderboard: cannot forget old keys: ") + e.what());
      }
      nextForget = Clock::now() + std::chrono::minutes(10);
    }
    lock.lock();
  }
}

void LeaderboardStore::commitBatch(Lane& lane, std::vector<Pending>& batch) {
  LeaderboardDatabase& db = *lane.db;
  auto answer = [&](const std::vector<Outcome>& outcomes) {
    for (size_t i = 0; i < batch.size(); ++i) batch[i].done(outcomes[i]);
  };
  std::vector<Outcome> outcomes(batch.size(), Outcome::Stored);
  std::vector<Outcome> refused(batch.size(), Outcome::Unavailable);
  bool wasAvailable = available();
  if (!connected(lane)) {
    sayRefused(batch.size(), "the " + kind_ + " database is not answering");
    return answer(refused);
  }

  // The marker tells, after a COMMIT cut off, whether this batch got in.
  std::string marker = "batch." + instance_ + "." + std::to_string(++batches_);
  // Whether another batch committed while this one was on its way.
  auto crossed = [&] { return committing_ > 1; };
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
    if (auto quick = db.commitIfAllNew(keys, expires, changes)) {
      scores = std::move(*quick);
      outcomes = std::move(allNew);
    } else {
      db.rollback();
      db.begin();
      changes = fold(db.insertKeys(keys, expires), outcomes);
      scores = db.applyAndCommit(changes);
    }
    {
      std::lock_guard ordered(orderMutex_);
      {
        std::lock_guard lock(mutex_);
        available_ = true;
        if (crossed()) overlapped_ = true;
        for (size_t i = 0; i < changes.size(); ++i) {
          auto it = scores_.find(changes[i].name);
          if (it != scores_.end()) order_.erase({-int64_t{it->second}, it->first});
          scores_[changes[i].name] = scores[i];
          order_.insert({-int64_t{scores[i]}, changes[i].name});
        }
      }
      if (!changes.empty()) publish();
    }
    if (!wasAvailable) say("leaderboard: the " + kind_ + " database answers again");
    return answer(outcomes);
  } catch (const DatabaseError& e) {
    db.rollback();
    if (e.outcomeUnknown) say(std::string("leaderboard: a commit was cut off: ") + e.what());
    if (e.connectionLost) lost(lane);
    if (e.outcomeUnknown && settleUnknown(db, marker)) {
      reload(lane);
      return answer(outcomes);
    }
    sayRefused(batch.size(), e.what());
    return answer(refused);
  }
}

bool LeaderboardStore::connected(Lane& lane) {
  // A connection another lane lost tells that this one may be gone too (a
  // restarted database): it is made anew rather than found dead by a batch.
  uint64_t losses = losses_.load();
  if (losses != lane.lossesSeen) {
    lane.lossesSeen = losses;
    lane.reachable = lane.db->renew();
  } else if (!lane.reachable) {
    lane.reachable = lane.db->reconnect();
  }
  return lane.reachable;
}

void LeaderboardStore::lost(Lane& lane) {
  lane.reachable = false;
  lane.lossesSeen = ++losses_;
  std::lock_guard lock(mutex_);
  available_ = false;
}

void LeaderboardStore::sayRefused(size_t adds, const std::string& why) {
  // One line for the adds refused in a second: while the database is away
  // that is every add, and a log that fills up would stop this thread.
  std::lock_guard lock(logMutex_);
  refusedLately_ += adds;
  auto t = std::chrono::steady_clock::now();
  if (t < lastRefusalLine_ + std::chrono::seconds(1)) return;
  say("leaderboard refused " + std::to_string(refusedLately_) + " adds with 503: " + why);
  refusedLately_ = 0;
  lastRefusalLine_ = t;
}

bool LeaderboardStore::settleUnknown(LeaderboardDatabase& db, const std::string& marker) {
  // Until the database answers again, the adds are neither confirmed nor
  // refused: either could be false. After a minute their clients have
  // given up waiting (and count them as possibly stored) long ago.
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (std::chrono::steady_clock::now() < giveUp) {
    try {
      if (db.reconnect()) {
        bool in = db.hasKey(marker);
        say(std::string("leaderboard: the batch cut off at its commit ") + (in ? "got in" : "did not get in"));
        return in;
      }
    } catch (const DatabaseError&) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

void LeaderboardStore::reload(Lane& lane) {
  std::vector<Row> rows;
  // While the database is away the rows shown stay as they were; the next
  // read that reaches it brings them up to date.
  if (!connected(lane)) return;
  // Rows read while no batch of this process changes them: a batch that
  // commits meanwhile would be shown, then undone by these older rows.
  std::lock_guard ordered(orderMutex_);
  try {
    rows = lane.db->all();
  } catch (const DatabaseError& e) {
    say(std::string("leaderboard: cannot read the rows: ") + e.what());
    if (e.connectionLost) lost(lane);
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
  // The caller holds orderMutex_.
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
