// popit-services as a black box: the built program on a free loopback port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include <sqlite3.h>

#include "support/PostgresServer.h"
#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using testing_support::ServicesProcess;
using testing_support::TempDir;

namespace {

// The two codes differ, so the tests can tell reading from writing. The country has a letter
// beyond ASCII and an apostrophe, which must come through to the geolocation reply unchanged.
const char* kConfig = R"(
[leaderboard]
public_code = "readcode"
private_code = "write-code_0123"
[local]
country = "Côte d'Ivoire"
)";

// The leaderboard's routes answer the same on either back end: each case
// below runs against the SQLite file and against a real PostgreSQL.
enum class Backend { Sqlite, Postgres };

class ServicesTest : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    if (GetParam() == Backend::Postgres) {
      auto& pg = testing_support::PostgresServer::shared();
      if (!pg.ready()) GTEST_SKIP() << pg.why();
      database = pg.newDatabase();
      ASSERT_FALSE(database.empty()) << pg.why();
    }
    configure();
    start();
  }
  // The settings with `extra` lines in [leaderboard]; by default every
  // 32-bit total may be sent.
  void configure(const std::string& extra = "max_add = 5000000000\n") {
    std::string text = kConfig;
    std::string more = extra + (database.empty() ? "" : "database = \"" + database + "\"\n");
    text.insert(text.find("[local]"), more);
    config = dir.write("services.toml", text);
  }
  void start() {
    proc = std::make_unique<ServicesProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(), "--config", config.string()});
    ASSERT_FALSE(proc->url().empty()) << proc->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", proc->port());
    client->set_url_encode(false);  // the paths here are written escaped already
  }
  void restart() {
    ASSERT_EQ(proc->stop(), 0);
    start();
  }
  httplib::Result get(const std::string& path, const httplib::Headers& headers = {}) {
    return client->Get(path.c_str(), headers);
  }
  std::string list() {
    auto r = get("/lb/readcode/pipe");
    return r ? r->body : "(no reply)";
  }
  void add(const std::string& escapedName, const std::string& score) {
    auto r = get("/lb/write-code_0123/add/" + escapedName + "/" + score);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
  }

  TempDir dir;
  std::string database;  // "" for the SQLite file
  std::filesystem::path config;
  std::unique_ptr<ServicesProcess> proc;
  std::unique_ptr<httplib::Client> client;
};

INSTANTIATE_TEST_SUITE_P(Backends, ServicesTest, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return info.param == Backend::Sqlite ? "SQLite" : "PostgreSQL"; });

TEST_P(ServicesTest, ListensOnLoopbackByDefault) {
  TempDir other;
  ServicesProcess p({"--data-dir", (other.path() / "d").string(), "--config", config.string()});
  EXPECT_EQ(p.url().rfind("http://127.0.0.1:", 0), 0u) << p.output();
}

TEST_P(ServicesTest, AddSetsTheScoreAndListsGoHighestFirst) {
  EXPECT_EQ(list(), "");
  add("United+States", "9");
  add("C%c3%b4te+d%27Ivoire", "5");
  add("Norway", "7");
  EXPECT_EQ(list(), "United States|9\nNorway|7\nC\xc3\xb4te d'Ivoire|5\n");
  add("United+States", "3");  // sets, never adds
  add("Chile", "-2147483648");
  add("Japan", "2147483647");
  EXPECT_EQ(list(), "Japan|2147483647\nNorway|7\nC\xc3\xb4te d'Ivoire|5\nUnited States|3\nChile|-2147483648\n");
  auto top = get("/lb/readcode/pipe/0/2");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->body, "Japan|2147483647\nNorway|7\n");
  EXPECT_EQ(get("/lb/readcode/pipe/4/10")->body, "Chile|-2147483648\n");
  EXPECT_EQ(get("/lb/readcode/pipe/9/10")->body, "");
}

TEST_P(ServicesTest, WrongCodesAndBadInputChangeNothing) {
  add("Peru", "1");
  std::string before = list();
  struct Case {
    std::string path;
    int status;
    httplib::Headers headers = {};
  } cases[] = {
      {"/lb/wrong/add/Peru/1", 403},
      {"/lb/readcode/add/Peru/1", 403},  // the read code cannot write
      {"/lb/write-code_0123/pipe", 403},
      {"/lb/wrong/pipe/0/10", 403},
      {"/lb/write-code_0123/add/Pe%7cru/1", 400},
      {"/lb/write-code_0123/add/Pe%0aru/1", 400},
      {"/lb/write-code_0123/add/" + std::string(129, 'n') + "/1", 400},
      {"/lb/write-code_0123/add//1", 400},
      {"/lb/write-code_0123/add/Peru/abc", 400},
      {"/lb/write-code_0123/add/Peru/2147483648", 400},
      {"/lb/write-code_0123/add/Peru/-2147483649", 400},
      {"/lb/write-code_0123/add/Peru/+5", 400},
      {"/lb/write-code_0123/add/Peru/%205", 400},
      {"/lb/write-code_0123/add/Peru/", 400},
      {"/lb/write-code_0123/add/Peru%zz/1", 400},
      {"/lb/readcode/pipe/-1/10", 400},
      {"/lb/readcode/pipe/a/b", 400},
      {"/nothing/here", 404},
      // Names that would be served back as something else than text.
      {"/lb/write-code_0123/add/Pe%0dru/1", 400},          // CR
      {"/lb/write-code_0123/add/Peru%00/1", 400},          // NUL
      {"/lb/write-code_0123/add/%1b%5b2J%1b%5bH/1", 400},  // a terminal's escape
      {"/lb/write-code_0123/add/Pe%7fru/1", 400},          // DEL
      {"/lb/write-code_0123/add/Pe%c2%85ru/1", 400},       // C1 (next line)
      {"/lb/write-code_0123/add/Pe%ffru/1", 400},          // not UTF-8
      {"/lb/write-code_0123/add/Per%c3/1", 400},           // cut short
      {"/lb/write-code_0123/add/%c0%af/1", 400},           // overlong "/"
      {"/lb/write-code_0123/add/A%e0%9f%bfB/1", 400},      // overlong U+07FF in three bytes
      {"/lb/write-code_0123/add/A%f0%8f%bf%bfB/1", 400},   // overlong U+FFFF in four bytes
      {"/lb/write-code_0123/add/%ed%a0%80/1", 400},        // a surrogate
      {"/lb/write-code_0123/add/%f4%90%80%80/1", 400},     // past U+10FFFF
      // Names that are no country.
      {"/lb/write-code_0123/add/Atlantis/1", 400},
      {"/lb/write-code_0123/add/Peru2/1", 400},
      {"/lb/write-code_0123/add/P+eru/1", 400},
      {"/lb/write-code_0123/add/%e2%9c%93/1", 400},
      // Keyed adds: the two headers go together, each well formed, and the
      // total sent is never below the one read.
      {"/lb/write-code_0123/add/Peru/5", 400, {{"Leaderboard-Base", "1"}}},
      {"/lb/write-code_0123/add/Peru/5", 400, {{"Idempotency-Key", "k1"}}},
      {"/lb/write-code_0123/add/Peru/5", 400, {{"Leaderboard-Base", "x"}, {"Idempotency-Key", "k1"}}},
      {"/lb/write-code_0123/add/Peru/5", 400, {{"Leaderboard-Base", "1"}, {"Idempotency-Key", "a b"}}},
      {"/lb/write-code_0123/add/Peru/5", 400, {{"Leaderboard-Base", "1"}, {"Idempotency-Key", std::string(129, 'k')}}},
      {"/lb/write-code_0123/add/Peru/5", 400, {{"Leaderboard-Base", "6"}, {"Idempotency-Key", "k1"}}},
  };
  for (auto& c : cases) {
    auto r = get(c.path, c.headers);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path << " " << r->body;
    EXPECT_LT(r->body.size(), 80u) << c.path;
  }
  EXPECT_EQ(list(), before);
  // A refused key was not used up.
  auto keyed = get("/lb/write-code_0123/add/Peru/5", {{"Leaderboard-Base", "1"}, {"Idempotency-Key", "k1"}});
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->status, 200);
  EXPECT_EQ(list(), "Peru|5\n");
  // Each refusal said why in the log, once.
  proc->stop();
  std::string log = proc->output();
  EXPECT_NE(log.find("leaderboard refused 400 to 127.0.0.1: not a country: \"Atlantis\""), std::string::npos) << log;
  EXPECT_EQ(log.find("write-code_0123"), std::string::npos);
}

TEST_P(ServicesTest, RowsSurviveARestart) {
  add("Norway", "42");
  restart();
  EXPECT_EQ(list(), "Norway|42\n");
}

TEST_P(ServicesTest, SpellingsOfOneCountryAreOneRow) {
  add("Norway", "1");
  for (const char* spelling : {"NORWAY", "norway", "Norway+", "+Norway", "No%c5%97way"}) {
    auto r = get(std::string("/lb/write-code_0123/add/") + spelling + "/2");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, spelling[2] == '%' ? 400 : 200) << spelling;
  }
  // Composed or not, in any case: the ISO list's own spelling.
  add("CO%cc%82TE+D%27IVOIRE", "3");
  add("c%c3%b4te++d%27ivoire", "4");
  EXPECT_EQ(list(), "C\xc3\xb4te d'Ivoire|4\nNorway|2\n");
}

TEST_P(ServicesTest, AKeyedAddAddsTheDifferenceOnce) {
  auto keyed = [&](const char* name, const char* total, const char* base, const char* key) {
    auto r = get(std::string("/lb/write-code_0123/add/") + name + "/" + total,
                 {{"Leaderboard-Base", base}, {"Idempotency-Key", key}});
    EXPECT_TRUE(r);
    if (!r) return std::string("(no reply)");
    EXPECT_EQ(r->status, 200) << r->body;
    return r->get_header_value("Idempotency-Key");
  };
  add("Norway", "100");
  // Two games read 100 and each sends 105: both fives count.
  EXPECT_EQ(keyed("Norway", "105", "100", "game-a-1"), "game-a-1");
  EXPECT_EQ(keyed("Norway", "105", "100", "game-b-1"), "game-b-1");
  EXPECT_EQ(list(), "Norway|110\n");
  // A retry of an add that was counted is answered again, counting nothing.
  EXPECT_EQ(keyed("Norway", "105", "100", "game-a-1"), "game-a-1");
  EXPECT_EQ(list(), "Norway|110\n");
  // A new country's row starts from the difference; keys outlive a restart.
  EXPECT_EQ(keyed("Chile", "7", "0", "game-c-1"), "game-c-1");
  restart();
  EXPECT_EQ(keyed("Chile", "7", "0", "game-c-1"), "game-c-1");
  EXPECT_EQ(list(), "Norway|110\nChile|7\n");
  // Without the headers the total sent is the total, as ever, and no key comes back.
  auto plain = get("/lb/write-code_0123/add/Chile/3");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->get_header_value("Idempotency-Key"), "");
  EXPECT_EQ(list(), "Norway|110\nChile|3\n");
}

TEST_P(ServicesTest, BigAddsAndFloodsAreRefused) {
  proc->stop();
  configure("max_add = 1000\nrequests_per_second = 1\nrequests_burst = 6\n");
  start();
  add("Norway", "1000");
  auto tooMany = get("/lb/write-code_0123/add/Norway/2001");  // 1001 more than stored
  ASSERT_TRUE(tooMany);
  EXPECT_EQ(tooMany->status, 400);
  auto keyed = get("/lb/write-code_0123/add/Norway/2001", {{"Leaderboard-Base", "1000"}, {"Idempotency-Key", "big"}});
  ASSERT_TRUE(keyed);
  EXPECT_EQ(keyed->status, 400);
  EXPECT_EQ(list(), "Norway|1000\n");
  // Six tokens, one refilled a second: the seventh request or so is refused.
  int refused = 0;
  for (int i = 0; i < 10 && !refused; ++i) {
    auto r = get("/lb/write-code_0123/add/Norway/1");
    ASSERT_TRUE(r);
    if (r->status == 429) {
      ++refused;
      EXPECT_GE(std::stoi(r->get_header_value("Retry-After")), 1);
    }
  }
  EXPECT_EQ(refused, 1);
  // Another address behind no trusted front is the same client.
  auto forwarded = client->Get("/lb/readcode/pipe", {{"X-Forwarded-For", "203.0.113.9"}});
  ASSERT_TRUE(forwarded);
  EXPECT_EQ(forwarded->status, 429);
  // Behind the trusted front, each player's address (the last the front
  // added, not what the player wrote before it) has a bucket of its own.
  proc->stop();
  configure("requests_per_second = 1\nrequests_burst = 2\ntrusted_proxy = \"127.0.0.1\"\n");
  start();
  auto from = [&](const std::string& ip) {
    auto r = client->Get("/lb/readcode/pipe", {{"X-Forwarded-For", "198.51.100.7, " + ip}});
    return r ? r->status : 0;
  };
  EXPECT_EQ(from("203.0.113.1"), 200);
  EXPECT_EQ(from("203.0.113.1"), 200);
  EXPECT_EQ(from("203.0.113.1"), 429);
  EXPECT_EQ(from("203.0.113.2"), 200);
}

TEST_P(ServicesTest, OldBoardsAreMigratedToOneRowPerCountry) {
  // A board from before the schema had versions: the rows alone, some
  // spelled in other ways, one no country.
  proc->stop();
  const char* old =
      "CREATE TABLE scores (name TEXT PRIMARY KEY NOT NULL, score INTEGER NOT NULL);"
      "INSERT INTO scores VALUES ('Norway', 5), ('NORWAY', 3), ('Norway ', 2), ('Atlantis', 9), ('Chile', 1);";
  std::string dropped;
  if (GetParam() == Backend::Sqlite) {
    std::filesystem::remove_all(dir.path() / "data");
    std::filesystem::create_directories(dir.path() / "data");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "data" / "leaderboard.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, old, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
  } else {
    auto& pg = testing_support::PostgresServer::shared();
    database = pg.newDatabase();
    std::string out;
    std::string name = database.substr(database.find(":///") + 4);
    ASSERT_EQ(pg.sql(name.substr(0, name.find('?')), old, out), 0) << out;
    configure();
  }
  start();
  EXPECT_EQ(list(), "Norway|10\nChile|1\n");
  restart();  // once only
  EXPECT_EQ(list(), "Norway|10\nChile|1\n");
}

TEST_P(ServicesTest, IpEchoAndGeolocation) {
  EXPECT_EQ(get("/ip")->body, "127.0.0.1");
  for (const char* ip : {"127.0.0.1", "10.1.2.3", "192.168.0.9", "::1"}) {
    auto r = get(std::string("/geo/") + ip + "/json/");
    ASSERT_TRUE(r) << ip;
    EXPECT_EQ(r->status, 200) << ip;
    auto j = nlohmann::json::parse(r->body);
    EXPECT_EQ(j["country_name"], "C\xc3\xb4te d'Ivoire") << ip;
  }
  auto outside = get("/geo/8.8.8.8/json/");
  EXPECT_EQ(outside->status, 404);
  EXPECT_FALSE(nlohmann::json::parse(outside->body).contains("country_name"));
  // The whole segment is the address, not what comes before a NUL or a space.
  for (const char* bad : {"not-an-ip", "127.0.0.1%00", "127.0.0.1%00x", "127.0.0.1%20", "%3a%3a1%00"})
    EXPECT_EQ(get(std::string("/geo/") + bad + "/json/")->status, 400) << bad;
}

TEST_P(ServicesTest, AnswersPagesOfAnyOrigin) {
  httplib::Headers origin = {{"Origin", "https://game.example"}};
  auto r = client->Get("/lb/readcode/pipe", origin);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(client->Get("/nothing", origin)->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(client->Get("/flags/png/Chile")->get_header_value("Cross-Origin-Resource-Policy"), "cross-origin");

  auto pre =
      client->Options("/lb/write-code_0123/add/Peru/1", {{"Origin", "https://game.example"},
                                                         {"Access-Control-Request-Method", "GET"},
                                                         {"Access-Control-Request-Headers", "x-requested-with"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Headers"), "x-requested-with");
  EXPECT_EQ(list(), "");  // a preflight adds nothing

  auto post = client->Post("/lb/write-code_0123/add/Peru/1", "", "text/plain");
  ASSERT_TRUE(post);
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(list(), "");
  auto head = client->Head("/lb/readcode/pipe");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
}

TEST(ServicesStart, BadSettingsStopTheStartWithOneLine) {
  TempDir dir;
  struct Case {
    const char* config;
    const char* expected;
  } cases[] = {
      {"[leaderboard]\npublic_code = 5\n", ":2: leaderboard.public_code must be a text in quotes"},
      {"[leaderboard]\npublic_code = \"r\"\n", "public_code and private_code must both be set"},
      {"[leaderboard\n", ":1: "},
  };
  for (auto& c : cases) {
    auto file = dir.write("bad.toml", c.config);
    ServicesProcess p({"--data-dir", (dir.path() / "d").string(), "--config", file.string()});
    EXPECT_TRUE(p.url().empty());
    // With bad settings the program ends by itself with code 2 and never announces an address, so
    // url is empty.
    EXPECT_EQ(p.wait(), 2);
    EXPECT_NE(p.output().find(c.expected), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find("write"), std::string::npos);
  }
  // A settings file that is named but absent stops the start as well; the server does not go on
  // without it.
  ServicesProcess missing({"--data-dir", (dir.path() / "d").string(), "--config", (dir.path() / "none.toml").string()});
  EXPECT_EQ(missing.wait(), 2);
}

TEST(ServicesStart, BadFlagsExitWithTwoAndSayWhich) {
  TempDir dir;
  std::string data = (dir.path() / "d").string();
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* expected;  // the first line
  } cases[] = {
      {{"--bogus"}, 2, "popit-services: error: unknown flag \"--bogus\" (popit-services --help lists the flags)"},
      {{"--data-dir", data, "--listen"},
       2,
       "popit-services: error: --listen needs a value (popit-services --help lists the flags)"},
      {{"--data-dir", data, "--parent", "me"},
       2,
       "popit-services: error: --parent needs a whole number, not \"me\" (popit-services --help lists the flags)"},
      {{"--data-dir", data, "--parent=me"},
       2,
       "popit-services: error: --parent needs a whole number, not \"me\" (popit-services --help lists the flags)"},
      {{"--data-dir", data, "--quiet=yes"},
       2,
       "popit-services: error: --quiet takes no value (popit-services --help lists the flags)"},
      {{"--data-dir", data, "--", "more"},
       2,
       "popit-services: error: unexpected argument \"more\" (popit-services --help lists the flags)"},
      {{"--listen", "127.0.0.1:0"},
       2,
       "popit-services: error: --data-dir is needed (popit-services --help lists the flags)"},
      {{"--data-dir", data, "--listen", "nohost"},
       2,
       "popit-services: error: --listen wants HOST:PORT, not \"nohost\""},
      {{"--data-dir=" + data, "--listen=nohost"}, 2, "popit-services: error: --listen wants HOST:PORT, not \"nohost\""},
      {{"--version=2"}, 2, "popit-services: error: --version takes no value (popit-services --help lists the flags)"},
      {{"-h", "--bogus"},
       0,
       "usage: popit-services [--listen HOST:PORT] --data-dir DIR [--config FILE] [--parent PID] [--web DIR]"},
  };
  for (auto& c : cases) {
    ServicesProcess p(c.args);
    EXPECT_EQ(p.wait(), c.code) << c.expected;
    std::string out = p.output();
    EXPECT_EQ(out.substr(0, out.find('\n')), c.expected);
  }
}

}  // namespace

namespace {

// One country's players handing over at once, as the game does: read the
// whole list, find the country's total, send it plus the pops with the
// total read and a key of its own.
TEST_P(ServicesTest, ConcurrentGamesOfOneCountryLoseAndDoubleNothing) {
  proc->stop();
  configure("batch_ms = 20\nrequests_per_second = 1000000\nrequests_burst = 1000000\n");
  start();
  constexpr int kGames = 50, kHandOvers = 100, kPops = 10;
  std::atomic<int> failures{0};
  std::vector<std::thread> games;
  for (int g = 0; g < kGames; ++g)
    games.emplace_back([&, g] {
      httplib::Client c("127.0.0.1", proc->port());
      c.set_keep_alive(true);
      for (int h = 0; h < kHandOvers; ++h) {
        auto read = c.Get("/lb/readcode/pipe");
        if (!read || read->status != 200) {
          ++failures;
          continue;
        }
        int total = 0;
        size_t at = read->body.find("Norway|");
        if (at != std::string::npos) total = std::stoi(read->body.substr(at + 7));
        std::string key = "game" + std::to_string(g) + "-" + std::to_string(h);
        auto sent = c.Get("/lb/write-code_0123/add/Norway/" + std::to_string(total + kPops),
                          {{"Leaderboard-Base", std::to_string(total)}, {"Idempotency-Key", key}});
        if (!sent || sent->status != 200 || sent->get_header_value("Idempotency-Key") != key) ++failures;
      }
    });
  for (auto& t : games) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(list(), "Norway|" + std::to_string(kGames * kHandOvers * kPops) + "\n");
}

// While PostgreSQL is away adds are refused with 503 and nothing is
// answered that was not stored; when it is back, the service reconnects.
TEST(ServicesOutage, AddsAreRefusedWhileTheDatabaseIsAwayAndTakenAgainAfter) {
  auto& pg = testing_support::PostgresServer::shared();
  if (!pg.ready()) GTEST_SKIP() << pg.why();
  TempDir dir;
  std::string database = pg.newDatabase();
  ASSERT_FALSE(database.empty()) << pg.why();
  auto config = dir.write(
      "services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\ndatabase = \"" + database + "\"\n");
  ServicesProcess proc({"--data-dir", (dir.path() / "d").string(), "--config", config.string()});
  ASSERT_FALSE(proc.url().empty()) << proc.output();
  httplib::Client c("127.0.0.1", proc.port());
  auto add = [&](int base, const std::string& key) {
    auto r = c.Get("/lb/w/add/Norway/" + std::to_string(base + 5),
                   {{"Leaderboard-Base", std::to_string(base)}, {"Idempotency-Key", key}});
    return r ? r->status : 0;
  };
  EXPECT_EQ(add(0, "before"), 200);
  ASSERT_TRUE(pg.stop());
  auto refused = c.Get("/lb/w/add/Norway/10", {{"Leaderboard-Base", "5"}, {"Idempotency-Key", "during"}});
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503);
  EXPECT_EQ(refused->get_header_value("Retry-After"), "1");
  EXPECT_EQ(c.Get("/lb/r/pipe")->body, "Norway|5\n");  // the list is still served
  ASSERT_TRUE(pg.start()) << pg.why();
  // The refused add is sent again, as the game does at its next hand-over.
  EXPECT_EQ(add(5, "during"), 200);
  EXPECT_EQ(add(5, "during"), 200);
  EXPECT_EQ(c.Get("/lb/r/pipe")->body, "Norway|10\n");
  proc.stop();
  EXPECT_NE(proc.output().find("database answers again"), std::string::npos) << proc.output();
}

// Two instances over one database: one kept busy with adds all the time (its
// queue never runs dry) still shows the other's adds within a second or so:
// its list is read again between batches, not only when it has none to do.
TEST(ServicesSharedDatabase, ABusyInstanceShowsTheOthersAddsSoon) {
  auto& pg = testing_support::PostgresServer::shared();
  if (!pg.ready()) GTEST_SKIP() << pg.why();
  TempDir dir;
  std::string database = pg.newDatabase();
  ASSERT_FALSE(database.empty()) << pg.why();
  auto config =
      dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\ndatabase = \"" + database +
                                     "\"\nrequests_per_second = 1000000\n"
                                     "requests_burst = 1000000\n");
  ServicesProcess busy({"--data-dir", (dir.path() / "a").string(), "--config", config.string()});
  ServicesProcess other({"--data-dir", (dir.path() / "b").string(), "--config", config.string()});
  ASSERT_FALSE(busy.url().empty()) << busy.output();
  ASSERT_FALSE(other.url().empty()) << other.output();
  // A slow database: every batch takes 50 ms, so the adds answered by one
  // batch come back while the next commits, and the queue never runs dry.
  std::string name = database.substr(database.find(":///") + 4), out;
  ASSERT_EQ(pg.sql(name.substr(0, name.find('?')),
                   "CREATE FUNCTION slow() RETURNS trigger LANGUAGE plpgsql AS "
                   "$$ BEGIN PERFORM pg_sleep(0.05); RETURN NULL; END $$; "
                   "CREATE TRIGGER slow AFTER INSERT OR UPDATE ON scores FOR EACH STATEMENT EXECUTE FUNCTION slow();",
                   out),
            0)
      << out;
  std::atomic<bool> stop{false};
  std::atomic<int> added{0};
  std::vector<std::thread> load;
  for (int t = 0; t < 16; ++t)
    load.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", busy.port());
      c.set_keep_alive(true);
      for (int n = 0; !stop; ++n) {
        std::string key = "busy" + std::to_string(t) + "-" + std::to_string(n);
        auto r = c.Get("/lb/w/add/Norway/1", {{"Leaderboard-Base", "0"}, {"Idempotency-Key", key}});
        if (r && r->status == 200) ++added;
      }
    });
  while (added < 40) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  httplib::Client b("127.0.0.1", other.port());
  auto sent = b.Get("/lb/w/add/Chile/7", {{"Leaderboard-Base", "0"}, {"Idempotency-Key", "chile"}});
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->status, 200);
  int before = added;
  auto start = std::chrono::steady_clock::now();
  httplib::Client a("127.0.0.1", busy.port());
  bool seen = false;
  while (!seen && std::chrono::steady_clock::now() - start < std::chrono::seconds(4)) {
    auto list = a.Get("/lb/r/pipe");
    seen = list && list->body.find("Chile|7\n") != std::string::npos;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  int during = added;
  stop = true;
  for (auto& t : load) t.join();
  EXPECT_TRUE(seen) << "the busy instance's list did not show the other's add after " << waited << " s";
  EXPECT_GT(during, before) << "the busy instance should have taken adds all along";
}

}  // namespace
