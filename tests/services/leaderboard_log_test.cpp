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

// Eight writers, each with countries of its own.
const char* const kCountries[] = {
    "Norway", "Chile",   "Peru",    "Japan",    "Kenya",   "Canada",  "Mexico",   "France",  "Germany", "Spain",
    "Italy",  "Brazil",  "Egypt",   "India",    "China",   "Ghana",   "Austria",  "Belgium", "Denmark", "Finland",
    "Greece", "Hungary", "Iceland", "Ireland",  "Jamaica", "Latvia",  "Malta",    "Nepal",   "Oman",    "Panama",
    "Qatar",  "Romania", "Senegal", "Thailand", "Uganda",  "Uruguay", "Viet Nam", "Yemen",   "Zambia",  "Portugal",
};

TEST(LeaderboardLog, StaysBoundedUnderSteadyAddsAndKeepsEveryAnsweredAdd) {
  TempDir dir;
  // Commits as soon as the last one is done, so that the adds of the
  // writers share transactions only when they come together.
  auto config = dir.write("services.toml",
                          "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\nbatch_ms = 0\n"
                          "max_add = 100000\nrequests_per_second = 100000\nrequests_burst = 100000\n");
  std::vector<std::string> args = {"--data-dir", (dir.path() / "data").string(), "--config", config.string()};
  auto log = dir.path() / "data" / "leaderboard.sqlite-wal";
  std::map<std::string, int> answered, sending;
  int answers = 0;
  uintmax_t largest = 0;
  {
    ServicesProcess proc(args);
    ASSERT_FALSE(proc.url().empty()) << proc.output();
    // Eight writers at once, so that adds also share transactions.
    std::mutex mutex;
    std::atomic<bool> ok{true}, killed{false};
    std::atomic<int> writing{8}, count{0};
    std::vector<std::thread> writers;
    for (int w = 0; w < 8; ++w)
      writers.emplace_back([&, w] {
        httplib::Client client("127.0.0.1", proc.port());
        client.set_keep_alive(true);
        client.set_url_encode(false);
        for (int i = w; i < 6000 && ok; i += 8) {
          std::string name = kCountries[w * 5 + (i / 8) % 5];
          {
            std::lock_guard lock(mutex);
            sending[name] = i;
          }
          std::string escaped = name;
          for (char& c : escaped)
            if (c == ' ') c = '+';
          auto r = client.Get("/lb/w/add/" + escaped + "/" + std::to_string(i));
          if (!r || r->status != 200) {
            if (!killed) ADD_FAILURE() << name << " " << i << ": " << (r ? r->body : httplib::to_string(r.error()));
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
    killed = true;
    proc.kill();
    for (auto& t : writers) t.join();
    answers = count;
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
  // Each writer sends its countries' totals one after another: a country
  // holds its last answered total, or the one whose answer the kill cut off.
  EXPECT_EQ(stored.size(), answered.size());
  EXPECT_GE(answers, 5000);
  for (auto& [name, score] : answered)
    EXPECT_TRUE(stored[name] == score || stored[name] == sending[name]) << name << " " << stored[name];
}

}  // namespace
