// The game's own start of popit-services, and the settings it fills in.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <sys/stat.h>
#include <fstream>

#include "app/LocalServices.h"
#include "engine/net/Web.h"
#include "game/shell/GameSettings.h"
#include "support/HttpPeer.h"
#include "support/TempDir.h"

using testing_support::TempDir;

namespace {

// A failed request comes back as text with its error, so a caller's comparison shows the reason.
// Each call uses a new web client.
std::string fetch(const std::string& url) {
  auto web = engine::makeCurlWeb();
  auto r = web->get(url);
  // The request is carried forward by polling, so the body can be read only after this returns.
  EXPECT_TRUE(testing_support::pollUntilDone(*web, r));
  return r->succeeded() ? r->body : "failed: " + r->error;
}

TEST(LocalServices, FillsOnlyTheEmptyAddressesAndServesThem) {
  TempDir dir;
  game::GameSettings s;
  // One address is given beforehand and must survive; the other three are empty and must be
  // filled.
  s.country.flag_base_url = "https://flags.example/png/";
  s.local.country = "Norway";
  app::LocalServices local;
  auto started = local.start(s, dir.path());
  ASSERT_TRUE(started) << started.error();
  ASSERT_TRUE(local.running());
  EXPECT_EQ(s.country.flag_base_url, "https://flags.example/png/");
  EXPECT_EQ(s.leaderboard.web_url.rfind("http://127.0.0.1:", 0), 0u);
  EXPECT_EQ(s.leaderboard.public_code.size(), 24u);
  EXPECT_EQ(s.leaderboard.private_code.size(), 44u);

  // Writing goes through the private code and reading through the public one, so both filled-in
  // codes are tried.
  EXPECT_EQ(fetch(s.leaderboard.web_url + s.leaderboard.private_code + "/add/Norway/12"), "OK");
  EXPECT_EQ(fetch(s.leaderboard.web_url + s.leaderboard.public_code + "/pipe/0/10"), "Norway|12\n");
  std::string ip = fetch(s.country.ip_echo_url);
  EXPECT_EQ(ip, "127.0.0.1");
  // The lookup answers with the country set in s.local.country above.
  EXPECT_NE(fetch(s.country.geo_lookup_url + ip + "/json/").find("\"country_name\":\"Norway\""), std::string::npos);

  // The write code sits in a file only this user can read.
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "services" / "services.toml").c_str(), &st), 0);
  // 077 masks the group and other bits: mode 0600 gives 0, while 0640 would give 040.
  EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST(LocalServices, CodesAndRowsLastAcrossStarts) {
  TempDir dir;
  // Two separate settings, so equal codes at the end must come from what was kept in the
  // directory.
  game::GameSettings first, second;
  {
    // The inner block ends the first LocalServices before the second one starts on the same
    // directory.
    app::LocalServices local;
    auto started = local.start(first, dir.path());
    ASSERT_TRUE(started) << started.error();
    fetch(first.leaderboard.web_url + first.leaderboard.private_code + "/add/Chile/3");
  }
  app::LocalServices local;
  auto started = local.start(second, dir.path());
  ASSERT_TRUE(started) << started.error();
  EXPECT_EQ(second.leaderboard.private_code, first.leaderboard.private_code);
  // Shows that the row written through the first start was stored, which is also the check of that
  // add.
  EXPECT_EQ(fetch(second.leaderboard.web_url + second.leaderboard.public_code + "/pipe"), "Chile|3\n");
}

// As the game starts them: launched first, waited for later. The addresses
// stay empty until ready() fills them; a second ready() gives the same; an
// unchanged settings file is left as it is, and a widened one made private again.
TEST(LocalServices, LaunchedThenReadyFillsTheAddressesOnce) {
  TempDir dir;
  const auto file = dir.path() / "services" / "services.toml";
  {
    game::GameSettings s;
    app::LocalServices local;
    ASSERT_TRUE(local.launch(s, dir.path()));
    EXPECT_TRUE(s.leaderboard.web_url.empty()) << "nothing is filled in before ready()";
    auto ready = local.ready(s);
    ASSERT_TRUE(ready) << ready.error();
    std::string url = s.leaderboard.web_url;
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(fetch(s.country.ip_echo_url), "127.0.0.1");
    // Fresh, empty settings show that ready() fills them from the running services, and not from
    // the object it filled before.
    game::GameSettings again;
    ASSERT_TRUE(local.ready(again));
    EXPECT_EQ(again.leaderboard.web_url, url);
    EXPECT_EQ(again.leaderboard.private_code, s.leaderboard.private_code);
  }
  // Taken after the first run has ended, so the next start is the one thing that could change it.
  auto written = std::filesystem::last_write_time(file);
  {
    game::GameSettings s;
    app::LocalServices local;
    ASSERT_TRUE(local.start(s, dir.path()));
  }
  EXPECT_EQ(std::filesystem::last_write_time(file), written) << "the same settings are not written again";
  // Adds read rights for the group and others, which the next start has to take away again
  // although the contents are the same.
  std::filesystem::permissions(file, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  {
    game::GameSettings s;
    app::LocalServices local;
    ASSERT_TRUE(local.start(s, dir.path()));
  }
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 077, 0u) << "readable by this user only again";
}

// Nothing launched (every address given): ready() has nothing to wait for.
TEST(LocalServices, ReadyWithNothingLaunchedDoesNothing) {
  TempDir dir;
  game::GameSettings s;
  s.leaderboard.web_url = "https://lb.example/lb/";
  s.country.ip_echo_url = "https://ip.example/";
  s.country.geo_lookup_url = "https://geo.example/";
  s.country.flag_base_url = "https://flags.example/png/";
  app::LocalServices local;
  // launch() reports success with nothing to do, so its result does not say that services run;
  // running() does.
  ASSERT_TRUE(local.launch(s, dir.path()));
  EXPECT_FALSE(local.running());
  EXPECT_TRUE(local.ready(s));
  EXPECT_EQ(s.leaderboard.web_url, "https://lb.example/lb/");
}

// The same rule through start(): it succeeds, starts nothing and leaves the given addresses alone.
TEST(LocalServices, NotStartedWhenEveryAddressIsGiven) {
  TempDir dir;
  game::GameSettings s;
  s.leaderboard.web_url = "https://lb.example/lb/";
  s.country.ip_echo_url = "https://ip.example/";
  s.country.geo_lookup_url = "https://geo.example/";
  s.country.flag_base_url = "https://flags.example/png/";
  app::LocalServices local;
  EXPECT_TRUE(local.start(s, dir.path()));
  EXPECT_FALSE(local.running());
  EXPECT_EQ(s.leaderboard.web_url, "https://lb.example/lb/");
}

TEST(LocalServices, EndWhenTheGameIsKilled) {
  TempDir dir;
  // Carries one line from the child process to the test: the services' address, or the error if
  // they did not start.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Output still buffered at the fork would be written once by each process.
  std::fflush(nullptr);
  // The game, killed with no chance to stop its services.
  pid_t game = fork();
  ASSERT_GE(game, 0);
  if (game == 0) {
    close(fds[0]);
    game::GameSettings s;
    app::LocalServices local;
    auto started = local.start(s, dir.path());
    std::string url = (started ? local.baseUrl() : started.error()) + "\n";
    // _exit leaves without running the test program's destructors and exit handlers in the child.
    if (!started || write(fds[1], url.data(), url.size()) != static_cast<ssize_t>(url.size())) _exit(1);
    // Keeps the child and its LocalServices alive until the kill.
    for (;;) pause();
  }
  // While the parent holds a write end of its own, the read loop below could not see the end of
  // the pipe if the child failed.
  close(fds[1]);
  // Ends and reaps the child even when an assertion leaves the test early. After the kill further
  // down, the second signal is harmless: the child is not yet reaped, so its process id cannot
  // have been reused.
  struct Reaper {
    pid_t pid;
    ~Reaper() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{game};
  std::string url;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') url += c;
  close(fds[0]);
  // On failure the line holds the child's error text, which is then printed.
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
  int port = std::stoi(url.substr(url.rfind(':') + 1));
  httplib::Client client("127.0.0.1", port);
  // Shows that the services answer before the kill, without which the loop below would prove
  // nothing.
  EXPECT_TRUE(client.Get("/ip"));
  // SIGKILL cannot be caught, so no destructor runs in the child and the services must notice its
  // end themselves.
  kill(game, SIGKILL);
  bool gone = false;
  // Tries up to 100 times with 50 ms between, about 5 s, as the services may need a moment to end.
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = !client.Get("/ip");
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(gone);
}

}  // namespace
