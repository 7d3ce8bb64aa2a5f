// The catalogues' lookup: plural rules worked out as gettext does, the
// built catalogues of the game and of the country names read back, damaged
// or missing ones falling back to English with one log line, and the
// language chosen from the setting, the device's wishes and the locale.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Translate.h"
#include "engine/runtime/Runtime.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

const char* kBuiltCatalogues = POPIT_BINARY_DIR "/locale";

// Each language back to English when the test ends.
struct Speaking : ::testing::Test {
  Runtime engine;
  void SetUp() override { setCatalogueFolder(kBuiltCatalogues); }
  void TearDown() override {
    setCountryFetch(nullptr);
    setCatalogueFetch(nullptr);
    onLanguageArrived(nullptr);
    setCatalogueFolder(kBuiltCatalogues);
    useLanguage("en");
  }
};

struct PluralCase {
  const char* rule;
  std::vector<std::pair<uint64_t, size_t>> forms;  // n, the form it takes
};

TEST(PluralRule, EveryLanguageRuleGivesItsForms) {
  const std::vector<PluralCase> cases = {
      {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},
      // French and Brazilian Portuguese: 0 and 1 take the singular.
      {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}, {100, 1}}},
      {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
       {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {11, 2}, {12, 2}, {14, 2}, {21, 0}, {22, 1}, {25, 2}, {111, 2}, {101, 0}}},
      {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 ? 4 : 5);",
       {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {10, 3}, {11, 4}, {99, 4}, {100, 5}, {102, 5}, {103, 3}, {111, 4}}},
      {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
      // A rule naming a form past its last gives the last.
      {"nplurals=2; plural=n;", {{0, 0}, {1, 1}, {5, 1}}},
      // A division by zero picks a form and goes on.
      {"nplurals=2; plural=n/0 + n%0;", {{3, 0}}},
      {"nplurals=2; plural=!(n==1);", {{1, 0}, {2, 1}}},
  };
  for (const auto& c : cases) {
    auto rule = PluralRule::parse(c.rule);
    ASSERT_TRUE(rule) << c.rule << ": " << rule.error();
    for (auto [n, form] : c.forms) EXPECT_EQ(rule->formOf(n), form) << c.rule << " n=" << n;
  }
  EXPECT_EQ(PluralRule().formOf(1), 0u);
  EXPECT_EQ(PluralRule().formOf(2), 1u);
}

TEST(PluralRule, AMalformedRuleIsRefused) {
  for (const char* bad : {"plural=(n != 1);", "nplurals=2;", "nplurals=2; plural=(n != 1;", "nplurals=2; plural=n +;",
                          "nplurals=0; plural=0;", "nplurals=9; plural=0;", "nplurals=2; plural=n ? 1;",
                          "nplurals=2; plural=x;", "nplurals=2; plural=99999999999999999999999;"})
    EXPECT_FALSE(PluralRule::parse(bad)) << bad;
}

TEST_F(Speaking, TheBuiltCataloguesSpeakTheirLanguages) {
  EXPECT_EQ(tr("Done"), "Done");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 1), "1 letter left");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 3), "3 letters left");

  ASSERT_TRUE(useLanguage("de"));
  EXPECT_STREQ(currentLanguage().code, "de");
  EXPECT_EQ(tr("Done"), "Fertig");
  EXPECT_EQ(tr("Level %d", 12), "Level 12");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 1), "Noch 1 Buchstabe");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 7), "Noch 7 Buchstaben");
  EXPECT_TRUE(translated("Done"));
  EXPECT_FALSE(translated("A text the game never had"));
  EXPECT_EQ(tr("A text the game never had"), "A text the game never had");
  EXPECT_EQ(countryName("Germany"), "Deutschland");
  EXPECT_EQ(countryName("Nowhere Land"), "Nowhere Land");
  EXPECT_FALSE(mirroredLayout());

  ASSERT_TRUE(useLanguage("ru"));
  const std::vector<std::pair<uint64_t, std::string>> russian = {
      {1, "Осталась 1 буква"},   {2, "Осталось 2 буквы"},   {5, "Осталось 5 букв"},     {11, "Осталось 11 букв"},
      {21, "Осталась 21 буква"}, {22, "Осталось 22 буквы"}, {112, "Осталось 112 букв"},
  };
  for (const auto& [n, text] : russian) EXPECT_EQ(trn("%d letter left", "%d letters left", n), text) << n;

  ASSERT_TRUE(useLanguage("ar"));
  EXPECT_TRUE(mirroredLayout());
  EXPECT_EQ(trn("%d letter left", "%d letters left", 2), "بقي حرفان");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 5), "بقيت 5 أحرف");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 11), "بقي 11 حرفًا");

  ASSERT_TRUE(useLanguage("ja"));
  EXPECT_EQ(trn("%d letter left", "%d letters left", 1), "あと1文字");
  EXPECT_EQ(trn("%d letter left", "%d letters left", 9), "あと9文字");
  EXPECT_EQ(countryName("Japan"), "日本");

  const uint64_t before = languageVersion();
  ASSERT_TRUE(useLanguage("en"));
  EXPECT_GT(languageVersion(), before);
  EXPECT_EQ(tr("Done"), "Done");
  EXPECT_EQ(countryName("Germany"), "Germany");
}

std::string builtGerman() {
  std::ifstream in(std::string(kBuiltCatalogues) + "/de/LC_MESSAGES/popit.mo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Speaking, ADamagedOrMissingCatalogueLeavesEnglishWithOneLine) {
  const std::string good = builtGerman();
  ASSERT_GT(good.size(), 100u);
  std::string hugeCount = good;
  hugeCount[8] = hugeCount[9] = hugeCount[10] = char(0x7f);
  std::string outside = good;  // the first text's offset points past the end
  outside[good[12] + 4] = outside[good[12] + 5] = outside[good[12] + 6] = char(0x7f);
  std::string badRule = good;
  const size_t rule = badRule.find("plural=(n != 1)");
  ASSERT_NE(rule, std::string::npos);
  badRule.replace(rule, 15, "plural=(n !! 1)");
  const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
      {"missing", std::nullopt},
      {"empty", std::string()},
      {"not a catalogue", std::string("just some text, not a message catalogue at all")},
      {"cut in half", good.substr(0, good.size() / 2)},
      {"counting more entries than it holds", hugeCount},
      {"an entry outside the file", outside},
      {"an unreadable plural rule", badRule},
  };
  for (const auto& [what, bytes] : cases) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir.path() / "de/LC_MESSAGES");
    if (bytes) dir.write("de/LC_MESSAGES/popit.mo", *bytes);
    setCatalogueFolder(dir.path());
    engine.log().clear();
    EXPECT_FALSE(useLanguage("de")) << what;
    EXPECT_STREQ(currentLanguage().code, "en") << what;
    EXPECT_EQ(tr("Done"), "Done") << what;
    ASSERT_EQ(engine.log().lines().size(), 1u) << what;
    EXPECT_NE(engine.log().lines()[0].find("speaking English"), std::string::npos) << engine.log().lines()[0];
  }

  // The game's words without the country names: the names stay English.
  testing_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "de/LC_MESSAGES");
  dir.write("de/LC_MESSAGES/popit.mo", good);
  setCatalogueFolder(dir.path());
  engine.log().clear();
  EXPECT_TRUE(useLanguage("de"));
  EXPECT_EQ(tr("Done"), "Fertig");
  EXPECT_EQ(countryName("Germany"), "Germany");
  ASSERT_EQ(engine.log().lines().size(), 1u);
  EXPECT_NE(engine.log().lines()[0].find("Country names stay in English"), std::string::npos);

  engine.log().clear();
  EXPECT_FALSE(useLanguage("xx"));
  EXPECT_STREQ(currentLanguage().code, "en");
  EXPECT_EQ(engine.log().lines().size(), 1u);
}

std::string builtCountries(const char* code) {
  std::ifstream in(std::string(kBuiltCatalogues) + "/" + code + "/LC_MESSAGES/iso_3166-1.mo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The browser's way: each language's country names fetched as it is spoken.
TEST_F(Speaking, FetchedCountryNamesCountOnlyForTheLanguageStillSpoken) {
  std::vector<std::pair<std::string, std::function<void(std::string)>>> asked;
  setCountryFetch([&](const std::string& code, std::function<void(std::string)> done) {
    asked.emplace_back(code, std::move(done));
  });
  ASSERT_TRUE(useLanguage("de"));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, "de");
  EXPECT_EQ(tr("Done"), "Fertig");  // the game's words are there at once
  EXPECT_EQ(countryName("Germany"), "Germany");
  asked[0].second(builtCountries("de"));
  EXPECT_EQ(countryName("Germany"), "Deutschland");

  // An answer for a language no longer spoken is let go.
  ASSERT_TRUE(useLanguage("fr"));
  ASSERT_TRUE(useLanguage("es"));
  ASSERT_EQ(asked.size(), 3u);
  asked[1].second(builtCountries("fr"));
  EXPECT_EQ(countryName("Germany"), "Germany");
  asked[2].second(builtCountries("es"));
  EXPECT_EQ(countryName("Germany"), "Alemania");

  // None came, or a damaged one: English names, said once.
  for (std::string answer : {std::string(), std::string("not a catalogue")}) {
    ASSERT_TRUE(useLanguage("ru"));
    engine.log().clear();
    asked.back().second(answer);
    EXPECT_EQ(countryName("Germany"), "Germany");
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_NE(engine.log().lines()[0].find("Country names stay in English"), std::string::npos);
  }
}

TEST(Languages, TheSettingThenTheDeviceThenEnglish) {
  struct Case {
    const char* setting;
    std::vector<std::string> wishes;
    const char* spoken;
  };
  const std::vector<Case> cases = {
      {"de", {"fr_FR.UTF-8"}, "de"},
      {"", {"fr_FR.UTF-8"}, "fr"},
      {"xx", {"fr_FR.UTF-8"}, "fr"},  // an unknown setting: the device's
      {"xx", {}, "en"},
      {"", {"zh_CN.UTF-8", "ja_JP.UTF-8"}, "ja"},  // the first the game speaks
      {"", {"pt-PT"}, "pt_BR"},
      {"", {"pt_BR.UTF-8@euro"}, "pt_BR"},
      {"", {"ko-KR"}, "ko"},
      {"", {"C"}, "en"},
      {"", {"POSIX", "de"}, "en"},
      {"", {"es-419"}, "es"},
      {"", {}, "en"},
  };
  for (const auto& c : cases) EXPECT_STREQ(chooseLanguage(c.setting, c.wishes).code, c.spoken) << c.setting;
  EXPECT_EQ(findLanguage("tlh"), nullptr);
  EXPECT_EQ(findLanguage(""), nullptr);
}

TEST(Languages, TheDesktopAsksThroughItsLocale) {
  const char* names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved;
  for (const char* n : names)
    saved.push_back(std::getenv(n) ? std::optional<std::string>(std::getenv(n)) : std::nullopt);
  struct Case {
    std::vector<const char*> env;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; nullptr unset
    std::vector<std::string> wishes;
  };
  const std::vector<Case> cases = {
      {{"de:fr", nullptr, nullptr, "en_US.UTF-8"}, {"de", "fr", "en_US.UTF-8"}},
      {{nullptr, "ru_RU.UTF-8", "de_DE.UTF-8", "en_US.UTF-8"}, {"ru_RU.UTF-8"}},
      {{nullptr, nullptr, "tr_TR.UTF-8", "en_US.UTF-8"}, {"tr_TR.UTF-8"}},
      {{nullptr, "", "", "hi_IN"}, {"hi_IN"}},
      // LANGUAGE counts only where a locale is set, as gettext reads it.
      {{"ja", nullptr, nullptr, nullptr}, {}},
      {{"ja", nullptr, nullptr, "C"}, {"C"}},
      {{"::ko:", nullptr, nullptr, "en_GB.UTF-8"}, {"ko", "en_GB.UTF-8"}},
  };
  for (const auto& c : cases) {
    for (size_t i = 0; i < 4; ++i)
      if (c.env[i])
        setenv(names[i], c.env[i], 1);
      else
        unsetenv(names[i]);
    EXPECT_EQ(systemLanguageWishes(), c.wishes) << (c.env[0] ? c.env[0] : "-") << " " << (c.env[3] ? c.env[3] : "-");
  }
  for (size_t i = 0; i < 4; ++i)
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
}

}  // namespace

namespace {
std::string builtCatalogue(const char* code) {
  std::ifstream in(std::string(kBuiltCatalogues) + "/" + code + "/LC_MESSAGES/popit.mo", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
}  // namespace

// The browser's way for the game's words too: the language spoken so far
// stays until the asked one comes; only the last ask's answer is spoken (an
// earlier one is kept for later), and one that does not come is English,
// said once and not asked for again unless the player picks it.
TEST_F(Speaking, AFetchedCatalogueIsSpokenWhenTheLastAskIsAnswered) {
  std::vector<std::pair<std::string, std::function<void(std::string)>>> asked;
  setCatalogueFetch([&](const std::string& code, std::function<void(std::string)> done) {
    asked.emplace_back(code, std::move(done));
  });
  int told = 0;
  onLanguageArrived([&] { ++told; });
  auto askedFor = [&] {
    std::string codes;
    for (auto& a : asked) codes += a.first + " ";
    return codes;
  };

  ASSERT_TRUE(useLanguage("de"));
  ASSERT_TRUE(useLanguage("de"));  // on its way: not asked twice
  EXPECT_EQ(askedFor(), "de ");
  EXPECT_STREQ(currentLanguage().code, "en");
  EXPECT_STREQ(wantedLanguage().code, "de");
  EXPECT_EQ(tr("Done"), "Done");
  asked[0].second(builtCatalogue("de"));
  EXPECT_STREQ(currentLanguage().code, "de");
  EXPECT_EQ(tr("Done"), "Fertig");
  EXPECT_EQ(told, 1);

  // German stays while French and then Spanish are asked for; French's
  // answer comes after the Spanish ask and is only kept.
  ASSERT_TRUE(useLanguage("fr"));
  ASSERT_TRUE(useLanguage("es"));
  asked[1].second(builtCatalogue("fr"));
  EXPECT_EQ(tr("Done"), "Fertig");
  EXPECT_EQ(told, 1);
  EXPECT_STREQ(wantedLanguage().code, "es");
  asked[2].second(builtCatalogue("es"));
  EXPECT_STREQ(currentLanguage().code, "es");
  EXPECT_EQ(told, 2);
  // Those that came are spoken at once from then on.
  for (const char* code : {"fr", "de"}) {
    ASSERT_TRUE(useLanguage(code));
    EXPECT_STREQ(currentLanguage().code, code);
  }
  EXPECT_EQ(asked.size(), 3u);
  // English needs none, and an answer for a language asked for before it is let go.
  ASSERT_TRUE(useLanguage("ja"));
  ASSERT_TRUE(useLanguage("en"));
  asked.back().second(builtCatalogue("ja"));
  EXPECT_STREQ(currentLanguage().code, "en");
  EXPECT_EQ(told, 2);

  // None came, or a damaged one: English, said in one line, and not asked for again.
  const std::string german = builtCatalogue("de");
  for (const std::string& answer :
       {std::string(), std::string("not a catalogue"), german.substr(0, german.size() / 2)}) {
    setCatalogueFetch([&](const std::string& code, std::function<void(std::string)> done) {
      asked.emplace_back(code, std::move(done));
    });
    ASSERT_TRUE(useLanguage("de"));
    engine.log().clear();
    asked.back().second(answer);
    EXPECT_STREQ(currentLanguage().code, "en");
    EXPECT_EQ(tr("Done"), "Done");
    ASSERT_EQ(engine.log().lines().size(), 1u);
    EXPECT_NE(engine.log().lines()[0].find("The Deutsch catalogue"), std::string::npos) << engine.log().lines()[0];
    EXPECT_NE(engine.log().lines()[0].find("speaking English"), std::string::npos) << engine.log().lines()[0];
    const size_t asks = asked.size();
    EXPECT_FALSE(useLanguage("de"));
    EXPECT_EQ(asked.size(), asks);
    EXPECT_EQ(engine.log().lines().size(), 1u);
    // Picked again, it is asked for again.
    ASSERT_TRUE(useLanguage("de", true));
    ASSERT_EQ(asked.size(), asks + 1);
    asked.back().second(german);
    EXPECT_EQ(tr("Done"), "Fertig");
  }
}
