// The leaderboard's write-ahead log under steady adds: it must stay small,
// and every add that was answered must be in the file after a kill.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using testing_support::ServicesProcess;
using testing_support::TempDir;

namespace {

TEST(LeaderboardLog, StaysBoundedUnderSteadyAddsAndKeepsEveryAnsweredAdd) {
  TempDir dir;
  auto config = dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\n");
  std::vector<std::string> args = {"--data-dir", (dir.path() / "data").string(), "--config", config.string()};
  auto log = dir.path() / "data" / "leaderboard.sqlite-wal";
  std::map<std::string, int> answered;
  uintmax_t largest = 0;
  {
    ServicesProcess proc(args);
    ASSERT_FALSE(proc.url().empty()) << proc.output();
    // Eight writers at once, so that adds also share transactions.
    std::mutex mutex;
    std::atomic<bool> ok{true};
    std::atomic<int> writing{8}, count{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
      writers.emplace_back([&, w] {
        httplib::Client client("127.0.0.1", proc.port());
        client.set_keep_alive(true);
        for (int i = w; i < 6000 && ok; i += 8) {
          std::string name = "player" + std::to_string(i * 7919 % 6000);
          auto r = client.Get("/lb/w/add/" + name + "/" + std::to_string(i));
          if (!r || r->status != 200) {
            ok = false;
            break;
          }
          std::lock_guard lock(mutex);
          answered[name] = i;
          ++count;
        }
        --writing;
      });
    // Without checkpoints each add leaves about 8 KB in the log: 40 MB by
    // the kill, which comes while the adds go on.
    while (writing > 0 && count < 5000) {
      std::error_code ec;
      auto size = std::filesystem::file_size(log, ec);
      largest = std::max(largest, ec ? 0 : size);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(ok);
    proc.kill();
    for (auto& t : writers) t.join();
  }
  EXPECT_GT(largest, 0u);
  EXPECT_LT(largest, 8u << 20);

  ServicesProcess again(args);
  ASSERT_FALSE(again.url().empty()) << again.output();
  httplib::Client client("127.0.0.1", again.port());
  auto r = client.Get("/lb/r/pipe");
  ASSERT_TRUE(r);
  std::map<std::string, int> stored;
  std::istringstream rows(r->body);
  for (std::string row; std::getline(rows, row);) {
    size_t bar = row.find('|');
    stored[row.substr(0, bar)] = std::stoi(row.substr(bar + 1));
  }
  // Each name was sent once: an add cut off by the kill may be there or
  // not, but every answered one is, with its score.
  EXPECT_GE(stored.size(), answered.size());
  EXPECT_GE(answered.size(), 5000u);
  for (auto& [name, score] : answered) EXPECT_EQ(stored[name], score) << name;
}

}  // namespace
