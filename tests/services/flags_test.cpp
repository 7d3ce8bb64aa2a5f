// The flag service of popit-services over real HTTP: Debian's flag pictures
// by country name, and the neutral flag for every other name, however odd.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/media/ImageDecode.h"
#include "support/ServicesProcess.h"
#include "support/TempDir.h"

using testing_support::ServicesProcess;
using testing_support::TempDir;

namespace {

const char* kFlagFolder = "/usr/share/iso-flags-png-320x240";

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto config = dir.write("services.toml", "[leaderboard]\npublic_code = \"r\"\nprivate_code = \"w\"\n");
    proc = std::make_unique<ServicesProcess>(std::vector<std::string>{
        "--listen", "127.0.0.1:0", "--data-dir", (dir.path() / "data").string(), "--config", config.string()});
    ASSERT_FALSE(proc->url().empty()) << proc->output();
    client = std::make_unique<httplib::Client>("127.0.0.1", proc->port());
    client->set_url_encode(false);  // the paths here are written escaped already
  }
  // The reply to /flags/png/ESCAPED, which must be a picture.
  std::string flag(const std::string& escaped) {
    auto r = client->Get(("/flags/png/" + escaped).c_str());
    if (!r) return "(no reply)";
    EXPECT_EQ(r->status, 200) << escaped << ": " << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png") << escaped;
    return r->body;
  }
  int status(const std::string& path) {
    auto r = client->Get(path.c_str());
    return r ? r->status : -1;
  }

  TempDir dir;
  std::unique_ptr<ServicesProcess> proc;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(FlagsTest, CountryNamesGetDebiansFlag) {
  if (!std::filesystem::exists(kFlagFolder)) GTEST_SKIP() << "iso-flags-png-320x240 is not installed";
  struct Case {
    const char* escaped;  // as the game sends it
    const char* file;
  } cases[] = {
      {"Germany", "de.png"},
      {"germany", "de.png"},  // any case
      {"Federal%20Republic%20of%20Germany", "de.png"},
      {"C%C3%B4te%20d'Ivoire", "ci.png"},
      {"South%20Korea", "kr.png"},  // the short name
      {"Korea%2C%20Republic%20of", "kr.png"},
      {"United%20States", "us.png"},
      {"Russia", "ru.png"},                // as other geolocation services say it
      {"Earth", "_earth_pernefeldt.png"},  // the local geolocation, knowing no country
  };
  for (auto& c : cases) EXPECT_EQ(flag(c.escaped), fileBytes(std::filesystem::path(kFlagFolder) / c.file)) << c.escaped;
}

TEST_F(FlagsTest, AnyOtherNameGetsTheNeutralFlag) {
  const std::string neutral = flag("Atlantis");
  auto decoded = engine::decodeImageToTexture(neutral);
  ASSERT_TRUE(decoded) << decoded.error();
  const auto& tex = **decoded;
  EXPECT_EQ(tex.width, 320);
  EXPECT_EQ(tex.height, 240);
  EXPECT_EQ(tex.rgba[3], 0);                           // the margin round the cloth
  EXPECT_EQ(tex.rgba[(120 * 320 + 80) * 4 + 3], 255);  // the cloth
  // Names that look like the files or like a way out of the folder are
  // still only names.
  for (const char* odd :
       {"de", "de.png", "_generic", "..", "%2E%2E", "..%2F..%2F..%2Fetc%2Fpasswd", "%2Fusr%2Fshare%2Ficonv%2Fde.png",
        "Germany%00", "Germany%2F", "%20Germany", "%0A", "%FF%FE", "Nowhere%3Fx%3D1"})
    EXPECT_EQ(flag(odd), neutral) << odd;
  if (std::filesystem::exists(kFlagFolder)) {
    EXPECT_NE(neutral, fileBytes(std::filesystem::path(kFlagFolder) / "_generic.png"));
  }
}

TEST_F(FlagsTest, NamesThatAreNoNameAreRefused) {
  struct Case {
    std::string path;
    int status;
  } cases[] = {
      {"/flags/png/", 400},                          // empty
      {"/flags/png/%zz", 400},                       // a broken escape
      {"/flags/png/" + std::string(129, 'x'), 400},  // longer than any row name
      {"/flags/png/Germany/more", 404},
      {"/flags/Germany", 404},
  };
  for (auto& c : cases) EXPECT_EQ(status(c.path), c.status) << c.path;
  EXPECT_EQ(status("/flags/png/" + std::string(128, 'x')), 200);  // the longest name still fits
}

}  // namespace
