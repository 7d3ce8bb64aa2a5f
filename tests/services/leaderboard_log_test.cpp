// The leaderboard's write-ahead log under steady adds: it must stay small,
// and every add that was answered must be in the file after a kill.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <map>
#include <sstream>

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
    httplib::Client client("127.0.0.1", proc.port());
    client.set_keep_alive(true);
    // Without checkpoints each add leaves about 8 KB in the log: 48 MB here.
    for (int i = 0; i < 6000; ++i) {
      std::string name = "player" + std::to_string(i * 7919 % 6000);
      int score = i;
      auto r = client.Get("/lb/w/add/" + name + "/" + std::to_string(score));
      ASSERT_TRUE(r) << i;
      ASSERT_EQ(r->status, 200) << r->body;
      answered[name] = score;
      if (i % 250 == 0) {
        std::error_code ec;
        largest = std::max(largest, std::filesystem::file_size(log, ec));
      }
    }
    proc.kill();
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
  EXPECT_EQ(stored.size(), answered.size());
  EXPECT_TRUE(stored == answered);
}

}  // namespace
