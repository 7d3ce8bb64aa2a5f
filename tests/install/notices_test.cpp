// Every part the builds ship keeps the notice its licence asks for: each
// library linked into the browser's program has a row in the page's
// notices, and the fonts cut down for the page keep their copyright and
// licence records.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "backends/desktop/Process.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using backends::desktop::Process;
using backends::desktop::programExists;

namespace {

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Notices, EveryLibraryOfTheBrowserBuildHasItsRowInTheNotices) {
  const std::string web = readFile(fs::path(POPIT_SOURCE_DIR) / "cmake/Web.cmake");
  const std::string notices = readFile(fs::path(POPIT_SOURCE_DIR) / "src/backends/web/page/notices.html");
  std::set<std::string> named;  // every library a data-lib row names
  std::regex row("<tr data-lib=\"([^\"]+)\"><td>[^<]+</td><td>[^<]+</td><td>[^<]+</td><td>([^<]+)</td></tr>");
  for (std::sregex_iterator it(notices.begin(), notices.end(), row), end; it != end; ++it) {
    std::istringstream libs((*it)[1].str());
    for (std::string lib; libs >> lib;) named.insert(lib);
  }
  std::regex linked(R"(popit_web_lib\(([^ )]+)((?: [^ )]+)*)\))");
  int libraries = 0;
  for (std::sregex_iterator it(web.begin(), web.end(), linked), end; it != end; ++it) {
    // The test framework is linked into the tests only, never into the page's program.
    if ((*it)[1].str().rfind("GTest::", 0) == 0) continue;
    std::istringstream libs((*it)[2].str());
    for (std::string lib; libs >> lib; ++libraries)
      EXPECT_TRUE(named.count(lib)) << lib << " has no row in notices.html";
  }
  EXPECT_GT(libraries, 0) << "no popit_web_lib(...) in cmake/Web.cmake";
  // The whole text of each licence the rows name that asks for it.
  for (const char* text : {"MIT licence", "Bitstream Vera Fonts licence", "BSD-3-Clause licence", "Old MIT licence",
                           "FreeType License", "SIL Open Font License 1.1"})
    EXPECT_NE(notices.find("<h2>" + std::string(text)), std::string::npos) << text;
}

TEST(Notices, TheBrowsersFontsKeepTheirCopyrightAndLicence) {
  for (const char* tool : {"pyftsubset", "ttx", "python3"})
    if (!programExists(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup.sh installs fonttools)";
  testing_support::TempDir out;
  Process cut;
  ASSERT_TRUE(cut.start({"python3", std::string(POPIT_SOURCE_DIR) + "/scripts/web_fonts.py", POPIT_SOURCE_DIR,
                         out.path().string(), (out.path() / "packs").string()},
                        {.captureOutput = true, .joinErrors = true}));
  ASSERT_EQ(cut.wait(std::chrono::seconds(120)), 0) << cut.output();
  // Each font, its copyright record (0) and its licence record (13).
  struct Cut {
    std::string file, copyright, licence;
  };
  const std::vector<Cut> fonts = {
      {"DejaVuSans.ttf", "Copyright (c) 2003 by Bitstream, Inc.", "Fonts are (c) Bitstream"},
      {"DejaVuSans-Bold.ttf", "Copyright (c) 2003 by Bitstream, Inc.", "Fonts are (c) Bitstream"},
      {"packs/DejaVuSansExtended.ttf", "Copyright (c) 2003 by Bitstream, Inc.", "Fonts are (c) Bitstream"},
      {"packs/NotoSansArabic-Bold.ttf", "Google LLC", "SIL Open Font License, Version 1.1"},
      {"packs/NotoSansDevanagari-Regular.ttf", "Google", "SIL Open Font License, Version 1.1"},
      {"packs/NotoSansCJK-Regular.ttf", "Adobe", "SIL Open Font License, Version 1.1"},
      {"packs/NotoSansHangul-Regular.ttf", "Adobe", "SIL Open Font License, Version 1.1"},
  };
  for (const Cut& cutFont : fonts) {
    const std::string font = cutFont.file;
    // The name table's records 0 (copyright) and 13 (licence), as fontTools' ttx writes them.
    Process read;
    ASSERT_TRUE(read.start({"ttx", "-q", "-t", "name", "-o", "-", (out.path() / font).string()},
                           {.captureOutput = true, .joinErrors = true}));
    ASSERT_EQ(read.wait(std::chrono::seconds(60)), 0) << read.output();
    std::string names = read.output();
    auto record = [&](const std::string& id) {
      size_t at = names.find("nameID=\"" + id + "\"");
      if (at == std::string::npos) return std::string();
      size_t from = names.find('>', at) + 1;
      return names.substr(from, names.find("</namerecord>", from) - from);
    };
    EXPECT_NE(record("0").find(cutFont.copyright), std::string::npos) << font << ": " << names;
    EXPECT_NE(record("13").find(cutFont.licence), std::string::npos) << font << ": " << names;
  }
}

}  // namespace
