// popit-services as a black box: the built program on a free loopback port.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using testing_support::ServicesProcess;
using testing_support::TempDir;

namespace {

const char* kConfig = R"(
[leaderboard]
public_code = "readcode"
private_code = "write-code_0123"
[local]
country = "Côte d'Ivoire"
)";

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    config = dir.write("services.toml", kConfig);
    start();
  }
  void start() {
    proc = std::make_unique<ServicesProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(), "--config", config.string()});
    ASSERT_FALSE(proc->url().empty()) << proc->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", proc->port());
    client->set_url_encode(false);  // the paths here are written escaped already
  }
  httplib::Result get(const std::string& path) { return client->Get(path.c_str()); }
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
  std::filesystem::path config;
  std::unique_ptr<ServicesProcess> proc;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(ServicesTest, ListensOnLoopbackByDefault) {
  TempDir other;
  ServicesProcess p({"--data-dir", (other.path() / "d").string(), "--config", config.string()});
  EXPECT_EQ(p.url().rfind("http://127.0.0.1:", 0), 0u) << p.output();
}

TEST_F(ServicesTest, AddSetsTheScoreAndListsGoHighestFirst) {
  EXPECT_EQ(list(), "");
  add("United+States", "9");
  add("C%c3%b4te+d%27Ivoire", "5");
  add("A%2fB%2b%25", "7");
  EXPECT_EQ(list(), "United States|9\nA/B+%|7\nC\xc3\xb4te d'Ivoire|5\n");
  add("United+States", "3");  // sets, never adds
  add("Low", "-2147483648");
  add("High", "2147483647");
  EXPECT_EQ(list(), "High|2147483647\nA/B+%|7\nC\xc3\xb4te d'Ivoire|5\nUnited States|3\nLow|-2147483648\n");
  auto top = get("/lb/readcode/pipe/0/2");
  ASSERT_TRUE(top);
  EXPECT_EQ(top->body, "High|2147483647\nA/B+%|7\n");
  EXPECT_EQ(get("/lb/readcode/pipe/4/10")->body, "Low|-2147483648\n");
}

TEST_F(ServicesTest, WrongCodesAndBadInputChangeNothing) {
  add("Keep", "1");
  std::string before = list();
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/lb/wrong/add/X/1", 403},
      {"/lb/readcode/add/X/1", 403},  // the read code cannot write
      {"/lb/write-code_0123/pipe", 403},
      {"/lb/wrong/pipe/0/10", 403},
      {"/lb/write-code_0123/add/A%7cB/1", 400},
      {"/lb/write-code_0123/add/A%0aB/1", 400},
      {"/lb/write-code_0123/add/" + std::string(129, 'n') + "/1", 400},
      {"/lb/write-code_0123/add//1", 400},
      {"/lb/write-code_0123/add/X/abc", 400},
      {"/lb/write-code_0123/add/X/2147483648", 400},
      {"/lb/write-code_0123/add/X/-2147483649", 400},
      {"/lb/write-code_0123/add/X/+5", 400},
      {"/lb/write-code_0123/add/X/%205", 400},
      {"/lb/write-code_0123/add/X/", 400},
      {"/lb/write-code_0123/add/X%zz/1", 400},
      {"/lb/readcode/pipe/-1/10", 400},
      {"/lb/readcode/pipe/a/b", 400},
      {"/nothing/here", 404},
      // Names that would be served back as something else than text.
      {"/lb/write-code_0123/add/A%0dB/1", 400},            // CR
      {"/lb/write-code_0123/add/A%00B/1", 400},            // NUL
      {"/lb/write-code_0123/add/%1b%5b2J%1b%5bH/1", 400},  // a terminal's escape
      {"/lb/write-code_0123/add/A%7fB/1", 400},            // DEL
      {"/lb/write-code_0123/add/A%c2%85B/1", 400},         // C1 (next line)
      {"/lb/write-code_0123/add/A%ffB/1", 400},            // not UTF-8
      {"/lb/write-code_0123/add/A%c3/1", 400},             // cut short
      {"/lb/write-code_0123/add/%c0%af/1", 400},           // overlong "/"
      {"/lb/write-code_0123/add/A%e0%9f%bfB/1", 400},      // overlong U+07FF in three bytes
      {"/lb/write-code_0123/add/A%f0%8f%bf%bfB/1", 400},   // overlong U+FFFF in four bytes
      {"/lb/write-code_0123/add/%ed%a0%80/1", 400},        // a surrogate
      {"/lb/write-code_0123/add/%f4%90%80%80/1", 400},     // past U+10FFFF
  };
  for (auto& c : cases) {
    auto r = get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, c.status) << c.path << " " << r->body;
  }
  EXPECT_EQ(list(), before);
  add(std::string(128, 'n'), "2");            // the longest name still fits
  add("%e2%9c%93+%f0%9f%8e%88+%c3%a9", "3");  // text from beyond ASCII is welcome
  EXPECT_NE(list().find("\xe2\x9c\x93 \xf0\x9f\x8e\x88 \xc3\xa9|3\n"), std::string::npos);
}

TEST_F(ServicesTest, RowsSurviveARestart) {
  add("Norway", "42");
  EXPECT_EQ(proc->stop(), 0);
  start();
  EXPECT_EQ(list(), "Norway|42\n");
}

TEST_F(ServicesTest, IpEchoAndGeolocation) {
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

TEST_F(ServicesTest, AnswersPagesOfAnyOrigin) {
  httplib::Headers origin = {{"Origin", "https://game.example"}};
  auto r = client->Get("/lb/readcode/pipe", origin);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(client->Get("/nothing", origin)->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_EQ(client->Get("/flags/png/Chile")->get_header_value("Cross-Origin-Resource-Policy"), "cross-origin");

  auto pre = client->Options("/lb/write-code_0123/add/X/1", {{"Origin", "https://game.example"},
                                                             {"Access-Control-Request-Method", "GET"},
                                                             {"Access-Control-Request-Headers", "x-requested-with"}});
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->status, 204);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Origin"), "*");
  EXPECT_NE(pre->get_header_value("Access-Control-Allow-Methods").find("GET"), std::string::npos);
  EXPECT_EQ(pre->get_header_value("Access-Control-Allow-Headers"), "x-requested-with");
  EXPECT_EQ(list(), "");  // a preflight adds nothing

  auto post = client->Post("/lb/write-code_0123/add/X/1", "", "text/plain");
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
    EXPECT_EQ(p.wait(), 2);
    EXPECT_NE(p.output().find(c.expected), std::string::npos) << p.output();
    EXPECT_EQ(p.output().find("write"), std::string::npos);
  }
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
      {{"--bogus"}, 2, "popit-services: bad argument \"--bogus\""},
      {{"--data-dir", data, "--listen"}, 2, "popit-services: bad argument \"--listen\""},
      {{"--data-dir", data, "--parent", "me"}, 2, "popit-services: bad argument \"--parent\""},
      {{"--listen", "127.0.0.1:0"}, 2, "popit-services: --data-dir is needed"},
      {{"--data-dir", data, "--listen", "nohost"}, 2, "popit-services: --listen wants HOST:PORT, not \"nohost\""},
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
