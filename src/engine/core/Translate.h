#pragma once
// The game's words in the player's language: GNU gettext's compiled
// catalogues (.mo), one for the game's own texts ("popit") and iso-codes'
// one for the country names ("iso_3166-1"), looked up by their English text.
//
//   label.text = tr("Done");
//   label.text = trn("%d pop", "%d pops", n);  // the catalogue's own plural rule
//
// The same lookup runs on the desktop and in the browser (where each
// language's files are fetched from beside the page when it is spoken). English is the texts as the code has
// them, with no catalogue at all. Log lines, stored keys and URL pieces never
// go through it; nor does the English country name kept and sent.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"

namespace engine {

// A catalogue's Plural-Forms rule: "nplurals=3; plural=(n==1 ? 0 : n%10>=2 && ...);"
// read once into a small tree and worked out for each number.
class PluralRule {
 public:
  // English's rule: one, and every other number.
  PluralRule();
  // The header's "nplurals=N; plural=EXPR;" part; fails on anything else.
  static Result<PluralRule> parse(std::string_view forms);
  // Which form `n` takes, from 0; a rule that names a form past the last
  // gives the last.
  size_t formOf(uint64_t n) const;
  size_t forms() const { return forms_; }

  // One step of the rule's expression; a, b, c are its operands' places.
  struct Node {
    enum Op { Number, N, Not, Mul, Div, Mod, Add, Sub, Less, Greater, LessEq, GreaterEq, Eq, NotEq, And, Or, Choice };
    Op op = Number;
    uint64_t value = 0;
    int a = -1, b = -1, c = -1;
  };

 private:
  std::vector<Node> nodes_;
  int root_ = 0;
  size_t forms_ = 2;
};

class MessageCatalogue {
 public:
  // A .mo file's bytes, in either byte order; fails with why it is damaged.
  static Result<MessageCatalogue> parse(std::string_view bytes);
  // The translation of `msgid`; nullptr where it has none (or an empty one).
  const std::string* find(std::string_view msgid) const;
  // The form for `n` of a plural entry (keyed by its singular); nullptr where
  // it has none.
  const std::string* findPlural(std::string_view one, uint64_t n) const;
  size_t size() const { return entries_.size(); }
  const PluralRule& plurals() const { return plural_; }

 private:
  struct Entry {
    std::vector<std::string> forms;  // one, or as many as the rule has
  };
  std::unordered_map<std::string, Entry> entries_;
  PluralRule plural_;
};

// One of the languages the game speaks.
struct Language {
  const char* code;  // the catalogue folder's name: "de", "pt_BR"
  const char* name;  // in its own words, as the settings show it
  bool rightToLeft;  // the screens mirror for it
};
// English first, then the rest in the settings' order.
const std::vector<Language>& languages();
// The language a locale or browser tag names ("de_DE.UTF-8", "pt-BR",
// "ja"); nullptr for one the game does not speak ("C" and "POSIX" are English).
const Language* findLanguage(std::string_view tag);
// The languages the desktop asks for, most wanted first: LANGUAGE's list,
// then LC_ALL, LC_MESSAGES, LANG (the first of these set is the locale).
std::vector<std::string> systemLanguageWishes();
// The language to speak: the setting when the game speaks it, else the
// first of the wishes it speaks, else English.
const Language& chooseLanguage(std::string_view setting, const std::vector<std::string>& wishes);

// Where the catalogues are: <folder>/<code>/LC_MESSAGES/<domain>.mo.
void setCatalogueFolder(const std::filesystem::path& folder);
const std::filesystem::path& catalogueFolder();
// Speaks `code` from now on. A damaged or missing game catalogue leaves the
// game in English, said in one log line (false); a missing country list
// leaves the names in English, said too. Where the game's words are fetched
// (setCatalogueFetch) and this language's are not here yet, they are asked
// for and the language spoken so far stays until they come (true); one that
// did not come is said once and then spoken as English (false), unless
// `askAgain` (the player picked it) asks for it again.
bool useLanguage(const std::string& code, bool askAgain = false);
const Language& currentLanguage();
// The language asked for last: the one on its way, else the one spoken.
const Language& wantedLanguage();
// Where the country names are not beside the game's words (the browser,
// which fetches each language's when it is spoken): asked for the bytes of
// a language's country catalogue, it answers once, later, with them (empty
// when they could not be had).
using CountryFetch = std::function<void(const std::string& code, std::function<void(std::string bytes)> done)>;
void setCountryFetch(CountryFetch fetch);
// Where the game's own words are not on the machine either (the browser,
// which fetches a language's catalogue the first time it is spoken): the
// same kind of answer, for the game's catalogue. Each that came is kept.
using CatalogueFetch = CountryFetch;
void setCatalogueFetch(CatalogueFetch fetch);
// Runs when a fetched catalogue is spoken, or did not come and English is:
// the screens show the language now spoken.
void onLanguageArrived(std::function<void()> arrived);
// Counts the changes of language, for what keeps translated text.
uint64_t languageVersion();
// Whether the screens are laid out right to left now.
bool mirroredLayout();

// The player's-language text of an English one (itself without a translation).
std::string tr(std::string_view msgid);
// Whether the catalogue spoken now has `msgid` (English has every text).
bool translated(std::string_view msgid);
// The same with every "%d" in it made `number` ("Level %d").
std::string tr(std::string_view msgid, int64_t number);
// The form of `one`/`many` that `n` takes, with every "%d" in it made `n`.
std::string trn(std::string_view one, std::string_view many, uint64_t n);
// The country's name in the player's language; the English name where the
// list has none.
std::string countryName(const std::string& english);

// Marks an English text for the catalogue where it is not looked up at once
// (a table's entry looked up when shown).
#define N_(text) text

}  // namespace engine
