// popit-services --web DIR: the built web game's files beside the services.
#include <gtest/gtest.h>
#include <httplib.h>
#include <libdeflate.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "engine/store/Config.h"
#include "support/RawClient.h"
#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using testing_support::RawClient;
using testing_support::ServicesProcess;
using testing_support::TempDir;

namespace {

// Unpacks a gzip body in one go. On failure it returns a readable marker, not an empty string, so
// a comparison with the expected text fails and shows why.
std::string gunzip(const std::string& in) {
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  // The gzip call needs the whole output buffer up front and does not grow it. The factor covers
  // the best possible ratio and the constant gives tiny inputs room: 100 bytes in reserve 175536
  // bytes.
  std::string out(in.size() * 1100 + 65536, '\0');  // deflate shrinks by 1032:1 at most
  // Receives the real unpacked size, which is used to cut off the unused zeros at the end of the
  // buffer.
  size_t n = 0;
  bool ok = libdeflate_gzip_decompress(d, in.data(), in.size(), out.data(), out.size(), &n) == LIBDEFLATE_SUCCESS;
  libdeflate_free_decompressor(d);
  return ok ? out.substr(0, n) : "(not gzip)";
}

// Each test gets its own folder, its own server process and a client for it. The files to be
// served are under web, while the settings, the data and secret.txt lie beside it, outside what
// may be served.
class WebFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\n");
    std::filesystem::create_directories(web / "sub");
    script = "function popit() { return 'pop'; }\n";
    // Two hundred nearly equal lines, so the script is large and repetitive enough to shrink to
    // well under a quarter when compressed.
    for (int i = 0; i < 200; ++i) script += "console.log('line " + std::to_string(i % 10) + "');\n";
    write("index.html", "<!doctype html><title>Pop it</title>");
    write("game.js", script);
    // The length 8 is needed because the bytes start with a NUL; built from the bare literal, the
    // string would be empty.
    write("game.wasm", std::string("\0asm\1\0\0\0", 8) + std::string(4000, '\0'));
    write("game.data", std::string(3000, 'd'));
    write("app.webmanifest", R"({"name": "Pop it"})");
    write("icon.png", "\x89PNG\r\n\x1a\n" + std::string(100, 'p'));
    write("icon.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    write("sub/levels.json", "[1, 2, 3]");
    write("blob.bin", "?");
    // This text is the marker StaysInsideItsFolder searches for in every reply.
    dir.write("secret.txt", "not for the web");
    // A link that sits inside the served folder but points at the file outside it, so its path
    // looks harmless and only following it leads out.
    std::filesystem::create_symlink(dir.path() / "secret.txt", web / "sub" / "link.txt");
    proc = std::make_unique<ServicesProcess>(std::vector<std::string>{
        "--data-dir", (dir.path() / "data").string(), "--config", config.string(), "--web", web.string()});
    // An empty address means the server did not come up; its output is shown, and the client below
    // is not made without a port.
    ASSERT_FALSE(proc->url().empty()) << proc->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", proc->port());
    // Paths go out as the test wrote them, with no escaping by the client.
    client->set_url_encode(false);
    client->set_decompress(false);  // the test looks at the bytes sent
  }
  void write(const std::string& name, const std::string& text) { dir.write("web/" + name, text); }
  // The result is false when no reply came at all, which is why tests check it before reading the
  // status.
  httplib::Result get(const std::string& path, httplib::Headers headers = {}) {
    return client->Get(path.c_str(), headers);
  }

  TempDir dir;
  std::filesystem::path web = dir.path() / "web";
  std::string script;
  std::unique_ptr<ServicesProcess> proc;
  std::unique_ptr<httplib::Client> client;
};

// Covers the folder's own address, one file of each type and a file in a subfolder. An unknown
// ending such as .bin falls back to application/octet-stream.
TEST_F(WebFilesTest, ServesEachFileWithItsTypeAndIsolation) {
  struct Case {
    const char* path;
    const char* type;
  } cases[] = {
      {"/", "text/html; charset=utf-8"},
      {"/index.html", "text/html; charset=utf-8"},
      {"/game.js", "text/javascript; charset=utf-8"},
      {"/game.wasm", "application/wasm"},
      {"/game.data", "application/octet-stream"},
      {"/app.webmanifest", "application/manifest+json"},
      {"/icon.png", "image/png"},
      {"/icon.svg", "image/svg+xml"},
      {"/sub/levels.json", "application/json"},
      {"/blob.bin", "application/octet-stream"},
  };
  for (auto& c : cases) {
    auto r = get(c.path);
    ASSERT_TRUE(r) << c.path;
    EXPECT_EQ(r->status, 200) << c.path;
    EXPECT_EQ(r->get_header_value("Content-Type"), c.type) << c.path;
    // Browsers offer shared memory, and so threads in WebAssembly, only to a page whose opener and
    // embedder policies isolate it. The headers are therefore expected on every file here, not
    // just on the page.
    EXPECT_EQ(r->get_header_value("Cross-Origin-Opener-Policy"), "same-origin") << c.path;
    EXPECT_EQ(r->get_header_value("Cross-Origin-Embedder-Policy"), "require-corp") << c.path;
    EXPECT_EQ(r->get_header_value("Cross-Origin-Resource-Policy"), "same-origin") << c.path;
    EXPECT_FALSE(r->has_header("Content-Encoding")) << c.path;  // the client asked for none
  }
  EXPECT_EQ(get("/game.js")->body, script);
  // A folder named without its slash is redirected, so relative addresses in a page there resolve
  // inside the folder.
  EXPECT_EQ(get("/sub")->status, 301);
  EXPECT_EQ(get("/sub")->get_header_value("Location"), "/sub/");
  // Never a way to another host: "//sub/" would name one.
  for (const char* path : {"//sub", "///sub", "//./sub"}) {
    auto r = get(path);
    ASSERT_TRUE(r) << path;
    EXPECT_EQ(r->get_header_value("Location").rfind("//", 0), std::string::npos) << path;
  }
  // The services still answer beside the files.
  EXPECT_EQ(get("/ip")->body, "127.0.0.1");
  // A name that is neither a file nor a service gets a plain 404.
  EXPECT_EQ(get("/missing.js")->status, 404);
}

// The header names br first and gives gzip a lower weight, and gzip is still the encoding chosen.
// Vary tells caches in between to keep the packed and plain replies apart.
TEST_F(WebFilesTest, CompressesOnceForClientsThatTakeGzip) {
  httplib::Headers gzip = {{"Accept-Encoding", "br, gzip;q=0.8"}};
  auto first = get("/game.js", gzip);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->get_header_value("Content-Encoding"), "gzip");
  EXPECT_EQ(first->get_header_value("Vary"), "Accept-Encoding");
  EXPECT_LT(first->body.size(), script.size() / 4);
  EXPECT_EQ(gunzip(first->body), script);
  auto second = get("/game.js", gzip);
  // The second reply must match the first byte for byte and carry the same tag, so a client can
  // use either one to revalidate.
  EXPECT_EQ(second->body, first->body);
  EXPECT_EQ(second->get_header_value("ETag"), first->get_header_value("ETag"));
  // The expected start contains a NUL, hence the explicit length of 4.
  EXPECT_EQ(gunzip(get("/game.wasm", gzip)->body).substr(0, 4), std::string("\0asm", 4));

  // A weight of 0 is a refusal even though the word gzip is present, and the encoding's name is
  // matched without regard to case.
  struct Case {
    const char* path;
    const char* accept;
    bool gzipped;
  } cases[] = {
      {"/game.js", "gzip;q=0", false},
      {"/game.js", "identity", false},
      {"/game.js", "GZIP", true},
      {"/icon.png", "gzip", false},  // pictures are compressed already
  };
  for (auto& c : cases)
    EXPECT_EQ(get(c.path, {{"Accept-Encoding", c.accept}})->has_header("Content-Encoding"), c.gzipped)
        << c.path << " " << c.accept;

  // A file rebuilt in place is served anew.
  std::string rebuilt = script + "console.log('rebuilt');\n";
  write("game.js", rebuilt);
  // Moves the time on by two seconds, so the change shows even if the rewrite fell within the same
  // tick of the file system's clock as the first write.
  std::filesystem::last_write_time(web / "game.js",
                                   std::filesystem::last_write_time(web / "game.js") + std::chrono::seconds(2));
  auto fresh = get("/game.js", gzip);
  EXPECT_EQ(gunzip(fresh->body), rebuilt);
  // A tag that stayed the same would let a browser keep the old script after a rebuild.
  EXPECT_NE(fresh->get_header_value("ETag"), first->get_header_value("ETag"));
  EXPECT_EQ(get("/game.js")->body, rebuilt);
}

// Takes the tag from a first reply and sends it back in different forms. A match gives 304 without
// a body, anything else the whole file again.
TEST_F(WebFilesTest, RevalidatesWithItsTag) {
  auto r = get("/game.wasm");
  std::string tag = r->get_header_value("ETag");
  ASSERT_FALSE(tag.empty());
  // A GET compares tags weakly, and takes a list or "*".
  struct Case {
    // The near miss is made by dropping the tag's closing quote and adding x and a quote: a tag
    // "abc" becomes "abcx", which must not match. A lone comma is an empty list and matches
    // nothing.
    std::string ifNoneMatch;
    int status;
  } cases[] = {
      {tag, 304}, {"W/" + tag, 304},  {"\"other\", " + tag, 304},     {"W/\"other\" ,W/" + tag + " , \"more\"", 304},
      {"*", 304}, {"\"other\"", 200}, {"W/\"other\", \"more\"", 200}, {tag.substr(0, tag.size() - 1) + "x\"", 200},
      {",", 200},
  };
  for (auto& c : cases) {
    auto again = get("/game.wasm", {{"If-None-Match", c.ifNoneMatch}});
    ASSERT_TRUE(again) << c.ifNoneMatch;
    EXPECT_EQ(again->status, c.status) << c.ifNoneMatch;
    // Checks both directions: a 304 has no body, and a 200 has one.
    EXPECT_EQ(again->body.empty(), c.status == 304) << c.ifNoneMatch;
  }
  // HEAD answers with the status a GET would give, but without the file's bytes.
  auto head = client->Head("/game.wasm");
  EXPECT_EQ(head->status, 200);
  EXPECT_TRUE(head->body.empty());
}

// Tries to reach secret.txt with plain dots, with escaped dots and slashes (%2e, %2f) and with
// escaped backslashes (%5c). An escaped NUL and an escape that is not hexadecimal are refused as
// bad requests too.
TEST_F(WebFilesTest, StaysInsideItsFolder) {
  struct Case {
    const char* path;
    int status;
  } cases[] = {
      {"/../secret.txt", 400},
      {"/%2e%2e/secret.txt", 400},
      {"/sub/..%2f..%2fsecret.txt", 400},
      {"/sub/%2e%2e%2f%2e%2e%2fsecret.txt", 400},
      {"/game.js%00.png", 400},
      {"/sub%5c..%5c..%5csecret.txt", 400},
      {"/%zz", 400},
      {"/sub/link.txt", 404},  // a link leading out of the folder
  };
  for (auto& c : cases) {
    // Sent as written: a client library would tidy some of these away.
    RawClient raw(proc->port());
    // Asking for the connection to be closed lets readToEnd finish when the server hangs up
    // instead of waiting out its time limit.
    raw.send(std::string("GET ") + c.path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    raw.readToEnd(3000);
    EXPECT_EQ(raw.status(), c.status) << c.path << ": " << raw.received();
    // Checked apart from the status, so a reply with the right number but the file's text in it
    // still fails.
    EXPECT_EQ(raw.received().find("not for the web"), std::string::npos) << c.path;
  }
  // The file exists, so it is the method that is turned down: 405, not 404.
  EXPECT_EQ(client->Post("/index.html", "", "text/plain")->status, 405);
}

// A path that does not exist and one that is an ordinary file are treated alike: exit status 2 and
// one line naming the path. The whole output is compared, so any further message would fail as
// well.
TEST(WebFilesStart, AFolderThatIsNoneStopsTheStart) {
  TempDir dir;
  auto config = dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\n");
  auto file = dir.write("file.txt", "x");
  for (const auto& web : {dir.path() / "missing", file}) {
    ServicesProcess p({"--data-dir", (dir.path() / "d").string(), "--config", config.string(), "--web", web.string()});
    EXPECT_EQ(p.wait(), 2);
    std::string out = p.output();
    EXPECT_EQ(out, "popit-services: error: --web: \"" + web.string() + "\" is no folder\n");
  }
}

// Started with no settings at all, as the README's serving command does: it
// makes its own codes, keeps them for the next start, gives them to the page
// as its settings, and its leaderboard takes pops with them.
TEST(WebFilesStart, WithNoSettingsItMakesKeepsAndOffersItsOwnCodes) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "web");
  dir.write("web/index.html", "<!doctype html>");
  const char* was = std::getenv("XDG_CONFIG_HOME");
  // Copied before setenv, because changing the variable may invalidate the pointer getenv
  // returned.
  std::string saved = was ? was : "";
  // The server inherits this environment. Pointing the variable at a folder that was never created
  // keeps settings on the machine running the test out of it.
  setenv("XDG_CONFIG_HOME", (dir.path() / "no-config").c_str(), 1);
  auto data = dir.path() / "data";
  std::vector<std::string> args = {"--data-dir", data.string(), "--web", (dir.path() / "web").string()};
  // One complete run: start, read the codes from the data folder, use them over HTTP and stop. It
  // returns both codes as one string so that two runs can be compared.
  auto codesOnce = [&] {
    ServicesProcess p(args);
    EXPECT_FALSE(p.url().empty()) << p.output();
    // The return type is spelled out because a lambda's returns must all deduce to the same type,
    // here std::string.
    if (p.url().empty()) return std::string();
    engine::ServicesSettings kept;
    EXPECT_TRUE(engine::loadSettings(data / "services.toml", kept));
    // The file holds the private code, so nobody but its owner may have any access: a mode of 0600
    // leaves nothing under this mask, while 0640 would leave the group's read bit.
    auto perms = std::filesystem::status(data / "services.toml").permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    const auto& lb = kept.leaderboard;
    EXPECT_FALSE(lb.public_code.empty());
    EXPECT_FALSE(lb.private_code.empty());
    httplib::Client client("127.0.0.1", p.port());
    auto page = client.Get("/popit.toml");
    EXPECT_EQ(page->status, 200);
    // The page is offered exactly the codes in the kept file, as a settings text with the
    // leaderboard section alone.
    EXPECT_EQ(page->body,
              "[leaderboard]\npublic_code = \"" + lb.public_code + "\"\nprivate_code = \"" + lb.private_code + "\"\n");
    // The private code is the one that adds a score and the public code the one that reads the
    // list back.
    EXPECT_EQ(client.Get(("/lb/" + lb.private_code + "/add/Norway/5").c_str())->status, 200);
    EXPECT_NE(client.Get(("/lb/" + lb.public_code + "/pipe").c_str())->body.find("Norway|5"), std::string::npos);
    // With the code left empty the request is refused, so an empty code never counts as a match.
    EXPECT_EQ(client.Get("/lb//pipe")->status, 403);
    // A clean stop, so the next run starts on a data folder no other process is using.
    EXPECT_EQ(p.stop(), 0);
    return lb.public_code + " " + lb.private_code;
  };
  std::string first = codesOnce();
  EXPECT_EQ(codesOnce(), first);  // kept, not made again

  // The folder's own settings file wins.
  dir.write("web/popit.toml", "[leaderboard]\nweb_url = \"https://lb.example/lb/\"\n");
  // Started again with the same arguments and data folder. The generated codes are still there,
  // yet the page now gets the file from the web folder word for word, with nothing merged in.
  ServicesProcess p(args);
  ASSERT_FALSE(p.url().empty()) << p.output();
  httplib::Client client("127.0.0.1", p.port());
  EXPECT_EQ(client.Get("/popit.toml")->body, "[leaderboard]\nweb_url = \"https://lb.example/lb/\"\n");
  // Puts the variable back as it was; one that was not set is removed, since an empty value is not
  // the same as none.
  if (was)
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
