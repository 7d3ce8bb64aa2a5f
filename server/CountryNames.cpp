/*
 * Brings a country name to one known spelling, or to nothing. canonicalCountryName folds the name
 * to a key with matchKey and looks it up in the table that knownNames builds on first use from the
 * system's ISO 3166 JSON, otherCountryNames and two fixed names. The table's keys go through the
 * same matchKey, so a change to the folding reaches both sides.
 */
#include "CountryNames.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

namespace services {

const std::vector<std::pair<std::string, std::string>>& otherCountryNames() {
  static const std::vector<std::pair<std::string, std::string>> names = {
      {"Russia", "ru"},
      {"Turkey", "tr"},
      {"Vatican City", "va"},
      {"Palestine", "ps"},
      {"Micronesia", "fm"},
      {"Ivory Coast", "ci"},
      {"Cape Verde", "cv"},
      {"Brunei", "bn"},
      {"Macau", "mo"},
      {"Swaziland", "sz"},
      {"Republic of the Congo", "cg"},
      {"DR Congo", "cd"},
      {"The Netherlands", "nl"},
      {"Saint Martin", "mf"},
      {"Sint Maarten", "sx"},
      {"Reunion", "re"},
  };
  return names;
}

namespace {

// The matching key: NFKC with case folding, blanks trimmed and each run of
// them made one space. "" for text that is not UTF-8.
std::string matchKey(std::string_view name) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* fold = icu::Normalizer2::getNFKCCasefoldInstance(status);
  if (U_FAILURE(status)) return "";
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(name.data(), static_cast<int32_t>(name.size())));
  // fromUTF8 puts U+FFFD in place of malformed bytes, so a name that really holds that character
  // is refused too.
  if (text.indexOf(static_cast<UChar>(0xfffd)) >= 0) return "";  // bytes that were not UTF-8
  icu::UnicodeString folded = fold->normalize(text, status);
  if (U_FAILURE(status)) return "";
  icu::UnicodeString spaced;
  bool blank = false;
  for (int32_t i = 0; i < folded.length();) {
    UChar32 c = folded.char32At(i);
    i += U16_LENGTH(c);
    if (u_isUWhiteSpace(c)) {
      // A blank is only remembered here and written before the next visible character, so blanks
      // at either end vanish: "  New   York " gives "new york".
      blank = !spaced.isEmpty();
      continue;
    }
    if (blank) spaced.append(static_cast<UChar>(' '));
    blank = false;
    spaced.append(c);
  }
  std::string out;
  spaced.toUTF8String(out);
  return out;
}

const std::map<std::string, std::string>& knownNames() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    auto add = [&t](const std::string& name) {
      std::string key = matchKey(name);
      // The first name stored under a key stays, so ISO spellings win over those added later. Each
      // name maps to itself: an official name is not shortened to the common one.
      if (!key.empty()) t.emplace(key, name);
    };
    std::ifstream in("/usr/share/iso-codes/json/iso_3166-1.json");
    // With exceptions off, a missing or malformed file gives a discarded value that is no object,
    // leaving only the names added below.
    auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("3166-1") && doc["3166-1"].is_array()) {
      for (auto& e : doc["3166-1"]) {
        if (!e.is_object()) continue;
        for (const char* key : {"name", "common_name", "official_name"})
          if (auto name = e.value(key, ""); !name.empty()) add(name);
      }
    }
    for (auto& [name, code] : otherCountryNames()) add(name);
    // Named by the geolocation services, with no code of the ISO list (nor a flag of Debian's).
    add("Kosovo");
    add("Earth");
    return t;
  }();
  return table;
}

}  // namespace

std::optional<std::string> canonicalCountryName(std::string_view name) {
  std::string key = matchKey(name);
  if (key.empty()) return std::nullopt;
  auto& known = knownNames();
  if (auto it = known.find(key); it != known.end()) return it->second;
  return std::nullopt;
}

}  // namespace services
