/*
 * Turns English text into the chosen language with gettext catalogues, falling back to the English
 * wherever a translation is missing. A catalogue's bytes become a map of entries and a plural
 * rule, and the rule is kept as a tree of nodes evaluated for each count. One shared state holds
 * the spoken language, its catalogues and the fetch under way, and the text lookups read it at
 * each call. Choosing a language reads files from the catalogue folder or, where a fetch is set,
 * asks for the bytes and switches once they come, so the folder or fetch has to be set first.
 */
#include "engine/core/Translate.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/core/Log.h"

namespace engine {

// ---------------------------------------------------------------- plurals

namespace {

using Node = PluralRule::Node;

// A recursive descent over C's expression syntax, as far as plural rules use it.
class RuleParser {
 public:
  // Nodes are appended to the caller's vector, which must outlive the parser, as must the text.
  RuleParser(std::string_view text, std::vector<Node>& nodes) : s_(text), nodes_(nodes) {}

  // Gives the index of the root node. Text left over after a complete expression is a failure, so
  // "n 1" is refused.
  std::optional<int> parse() {
    auto root = choice();
    skip();
    if (!root || pos_ != s_.size()) return std::nullopt;
    return root;
  }

 private:
  void skip() {
    while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
  }
  // Moves past the token only when it matches, so a caller can try one operator after another;
  // blanks in front are skipped either way.
  bool eat(std::string_view token) {
    skip();
    if (s_.substr(pos_, token.size()) != token) return false;
    // "<" is not the start of "<=", nor "!" of "!=".
    if (token.size() == 1 && pos_ + 1 < s_.size() && s_[pos_ + 1] == '=' && std::strchr("<>!=", token[0])) return false;
    pos_ += token.size();
    return true;
  }
  // Nodes refer to each other by index, since a pointer would go stale when the vector grows.
  int add(Node n) {
    nodes_.push_back(n);
    return int(nodes_.size() - 1);
  }
  std::optional<int> binary(Node::Op op, int a, int b) { return add({op, 0, a, b, -1}); }

  // The loosest level. Both branches call choice again, so "n==1 ? 0 : n==2 ? 1 : 2" nests its
  // second test in the first one's else branch.
  std::optional<int> choice() {
    auto cond = logicalOr();
    if (!cond || !eat("?")) return cond;
    auto yes = choice();
    if (!yes || !eat(":")) return std::nullopt;
    auto no = choice();
    if (!no) return std::nullopt;
    return add({Node::Choice, 0, *cond, *yes, *no});
  }
  // From here down each level asks the next tighter one for its operands, which is what gives the
  // operators their precedence, and its loop groups equal operators from the left.
  std::optional<int> logicalOr() {
    auto l = logicalAnd();
    while (l && eat("||")) {
      auto r = logicalAnd();
      if (!r) return std::nullopt;
      l = binary(Node::Or, *l, *r);
    }
    return l;
  }
  std::optional<int> logicalAnd() {
    auto l = equality();
    while (l && eat("&&")) {
      auto r = equality();
      if (!r) return std::nullopt;
      l = binary(Node::And, *l, *r);
    }
    return l;
  }
  std::optional<int> equality() {
    auto l = relation();
    while (l) {
      Node::Op op;
      if (eat("=="))
        op = Node::Eq;
      else if (eat("!="))
        op = Node::NotEq;
      else
        break;
      auto r = relation();
      if (!r) return std::nullopt;
      l = binary(op, *l, *r);
    }
    return l;
  }
  std::optional<int> relation() {
    auto l = sum();
    while (l) {
      Node::Op op;
      if (eat("<="))
        op = Node::LessEq;
      else if (eat(">="))
        op = Node::GreaterEq;
      else if (eat("<"))
        op = Node::Less;
      else if (eat(">"))
        op = Node::Greater;
      else
        break;
      auto r = sum();
      if (!r) return std::nullopt;
      l = binary(op, *l, *r);
    }
    return l;
  }
  // Grouping from the left matters here: "n-2-1" has to be (n-2)-1.
  std::optional<int> sum() {
    auto l = product();
    while (l) {
      Node::Op op;
      if (eat("+"))
        op = Node::Add;
      else if (eat("-"))
        op = Node::Sub;
      else
        break;
      auto r = product();
      if (!r) return std::nullopt;
      l = binary(op, *l, *r);
    }
    return l;
  }
  std::optional<int> product() {
    auto l = unary();
    while (l) {
      Node::Op op;
      if (eat("*"))
        op = Node::Mul;
      else if (eat("/"))
        op = Node::Div;
      else if (eat("%"))
        op = Node::Mod;
      else
        break;
      auto r = unary();
      if (!r) return std::nullopt;
      l = binary(op, *l, *r);
    }
    return l;
  }
  // Binds tighter than any binary operator: "!n%10" reads as (!n)%10. Parentheses start again at
  // the loosest level.
  std::optional<int> unary() {
    if (eat("!")) {
      auto a = unary();
      if (!a) return std::nullopt;
      return add({Node::Not, 0, *a, -1, -1});
    }
    skip();
    if (pos_ < s_.size() && s_[pos_] == 'n') {
      ++pos_;
      return add({Node::N, 0, -1, -1, -1});
    }
    if (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      uint64_t v = 0;
      while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
        // Stops before v * 10 + 9 could overflow; the bound is a little stricter than needed.
        if (v > UINT64_MAX / 10 - 9) return std::nullopt;
        v = v * 10 + uint64_t(s_[pos_++] - '0');
      }
      return add({Node::Number, v, -1, -1, -1});
    }
    if (eat("(")) {
      auto inner = choice();
      if (!inner || !eat(")")) return std::nullopt;
      return inner;
    }
    // No operand here, as after the plus in "n +"; the empty result travels up through every level
    // and fails the parse.
    return std::nullopt;
  }

  std::string_view s_;
  size_t pos_ = 0;
  std::vector<Node>& nodes_;
};

// Computes the node at index `at` for the count n. Arithmetic is unsigned and wraps, so n-1 for n
// = 0 is a huge number, and comparisons give 0 or 1. A and B are evaluated only where they are
// called, so And, Or and Choice skip the operand they don't need.
uint64_t evaluate(const std::vector<Node>& nodes, int at, uint64_t n) {
  const Node& x = nodes[size_t(at)];
  auto A = [&] { return evaluate(nodes, x.a, n); };
  auto B = [&] { return evaluate(nodes, x.b, n); };
  switch (x.op) {
    case Node::Number:
      return x.value;
    case Node::N:
      return n;
    case Node::Not:
      return A() == 0;
    case Node::Mul:
      return A() * B();
    case Node::Div: {
      // The divisor is computed first, so that zero is caught before the division.
      const uint64_t d = B();
      return d == 0 ? 0 : A() / d;  // a broken rule picks a form, it does not stop the game
    }
    case Node::Mod: {
      const uint64_t d = B();
      return d == 0 ? 0 : A() % d;
    }
    case Node::Add:
      return A() + B();
    case Node::Sub:
      return A() - B();
    case Node::Less:
      return A() < B();
    case Node::Greater:
      return A() > B();
    case Node::LessEq:
      return A() <= B();
    case Node::GreaterEq:
      return A() >= B();
    case Node::Eq:
      return A() == B();
    case Node::NotEq:
      return A() != B();
    case Node::And:
      return A() && B();
    case Node::Or:
      return A() || B();
    case Node::Choice:
      return A() ? B() : evaluate(nodes, x.c, n);
  }
  return 0;
}

}  // namespace

// The rule until a catalogue brings its own: node 0 compares node 1 (n) with node 2 (the constant
// 1), giving form 0 for one thing and form 1 for any other count.
PluralRule::PluralRule() {
  // n != 1
  nodes_ = {{Node::NotEq, 0, 1, 2, -1}, {Node::N, 0, -1, -1, -1}, {Node::Number, 1, -1, -1, -1}};
}

// Reads a line such as "nplurals=2; plural=n>1;": the number of forms, then the expression that
// picks one of them.
Result<PluralRule> PluralRule::parse(std::string_view forms) {
  PluralRule rule;
  const size_t np = forms.find("nplurals=");
  // Searched for only behind nplurals=, so the two have to stand in that order.
  const size_t pl = forms.find("plural=", np == std::string_view::npos ? 0 : np + 9);
  if (np == std::string_view::npos || pl == std::string_view::npos)
    return fail("the plural rule has no nplurals= and plural=");
  // Copied because strtol needs terminated text. Without a semicolon the copy runs to the end and
  // strtol stops at the first character that is no digit.
  const std::string count(forms.substr(np + 9, forms.find(';', np) - (np + 9)));
  char* end = nullptr;
  const long n = std::strtol(count.c_str(), &end, 10);
  if (end == count.c_str() || n < 1 || n > 6) return fail("the plural rule's nplurals is not 1 to 6");
  rule.forms_ = size_t(n);
  std::string_view expr = forms.substr(pl + 7);
  expr = expr.substr(0, expr.find(';'));
  // The parser appends, so the nodes of the default rule have to go first.
  rule.nodes_.clear();
  RuleParser parser(expr, rule.nodes_);
  auto root = parser.parse();
  if (!root) return fail("the plural rule \"" + std::string(expr) + "\" cannot be read");
  // Operands are added before their operator, so the root is usually not node 0.
  rule.root_ = *root;
  return rule;
}

// A result past the last form is held to the last one: with two forms, a rule that yields 5 gives
// form 1.
size_t PluralRule::formOf(uint64_t n) const {
  const uint64_t f = evaluate(nodes_, root_, n);
  return f >= forms_ ? forms_ - 1 : size_t(f);
}

// ---------------------------------------------------------------- .mo files

namespace {

// Reads a .mo file's numbers and strings with every offset checked, giving nothing instead of
// reading outside. Its strings are views into `bytes`.
struct MoReader {
  std::string_view bytes;
  bool swapped = false;
  std::optional<uint32_t> word(size_t at) const {
    // The first test keeps the subtraction from wrapping below zero.
    if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
    uint32_t v;
    // Copied byte by byte, since an offset in the file need not be aligned for a 32-bit read.
    std::memcpy(&v, bytes.data() + at, 4);
    if (swapped) v = (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
    return v;
  }
  // The index-th string of the table at `table`.
  std::optional<std::string_view> string(uint32_t table, uint32_t index) const {
    // A table row is 8 bytes, length then offset: row 3 of a table at 28 has its length at 52 and
    // its offset at 56. Widening to size_t comes before the multiplication.
    auto length = word(size_t(table) + size_t(index) * 8);
    auto offset = word(size_t(table) + size_t(index) * 8 + 4);
    // The string needs its closing NUL inside the file too, hence <= and not <: offset 100 with
    // length 5 takes a file of at least 106 bytes.
    if (!length || !offset || *offset > bytes.size() || bytes.size() - *offset <= *length) return std::nullopt;
    if (bytes[*offset + *length] != '\0') return std::nullopt;
    return bytes.substr(*offset, *length);
  }
};

// Gives at least one part, an empty one for empty input; the parts are the plural forms in the
// order of their numbers.
std::vector<std::string> splitNul(std::string_view s) {
  std::vector<std::string> parts;
  size_t from = 0;
  while (true) {
    const size_t nul = s.find('\0', from);
    parts.emplace_back(s.substr(from, nul == std::string_view::npos ? std::string_view::npos : nul - from));
    if (nul == std::string_view::npos) return parts;
    from = nul + 1;
  }
}

}  // namespace

// All or nothing: one bad entry or an unreadable plural rule fails the whole catalogue. Strings
// are copied out, so `bytes` may go afterwards.
Result<MessageCatalogue> MessageCatalogue::parse(std::string_view bytes) {
  MoReader r{bytes};
  auto magic = r.word(0);
  if (!magic) return fail("too short for a message catalogue");
  // The magic number read backwards means the file has the other byte order; from here on each
  // word is swapped.
  if (*magic == 0xde120495u) r.swapped = true;
  if (*magic != 0x950412deu && *magic != 0xde120495u) return fail("not a message catalogue (no .mo magic number)");
  auto revision = r.word(4), count = r.word(8), originals = r.word(12), translations = r.word(16);
  if (!revision || !count || !originals || !translations) return fail("the catalogue's header is cut short");
  // The major revision is in the upper 16 bits; 0 and 1 are accepted, with any minor one.
  if ((*revision >> 16) > 1) return fail("the catalogue's format revision is unknown");
  // Every entry takes at least its two table rows.
  if (*count > bytes.size() / 16) return fail("the catalogue counts more entries than it holds");
  MessageCatalogue c;
  for (uint32_t i = 0; i < *count; ++i) {
    auto id = r.string(*originals, i);
    auto str = r.string(*translations, i);
    if (!id || !str) return fail("entry " + std::to_string(i) + " of the catalogue lies outside the file");
    if (id->empty()) {
      // The header entry: its Plural-Forms line is the plural rule.
      const size_t at = str->find("Plural-Forms:");
      // Without this line the default rule stays. The 13 is the length of "Plural-Forms:".
      if (at != std::string_view::npos) {
        std::string_view line = str->substr(at + 13);
        line = line.substr(0, line.find('\n'));
        auto rule = PluralRule::parse(line);
        if (!rule) return fail(rule.error());
        c.plural_ = std::move(*rule);
      }
      continue;
    }
    // A plural entry is keyed by its singular ("one\0many").
    const std::string key(id->substr(0, id->find('\0')));
    Entry e{splitNul(*str)};
    // An entry whose forms are all empty is untranslated and left out, so lookups fall back to
    // English. One with some forms filled is kept, and the lookups test the form they want.
    bool any = false;
    for (auto& f : e.forms) any = any || !f.empty();
    if (any) c.entries_[key] = std::move(e);
  }
  return c;
}

// The pointer is into the catalogue and lives as long as its entry; nullptr means the caller
// should keep the English.
const std::string* MessageCatalogue::find(std::string_view msgid) const {
  auto it = entries_.find(std::string(msgid));
  if (it == entries_.end() || it->second.forms.empty() || it->second.forms[0].empty()) return nullptr;
  return &it->second.forms[0];
}

// The rule may pick a form that the entry lacks or leaves empty; that counts as not translated.
const std::string* MessageCatalogue::findPlural(std::string_view one, uint64_t n) const {
  auto it = entries_.find(std::string(one));
  if (it == entries_.end()) return nullptr;
  const size_t form = plural_.formOf(n);
  if (form >= it->second.forms.size() || it->second.forms[form].empty()) return nullptr;
  return &it->second.forms[form];
}

// ---------------------------------------------------------------- languages

namespace {

// English has to stay first: index 0 is the fallback throughout. Languages are passed around and
// compared as pointers into this table, so it must not change while the program runs.
const std::vector<Language> kLanguages = {
    {"en", "English", false}, {"es", "Español", false}, {"pt_BR", "Português", false}, {"fr", "Français", false},
    {"de", "Deutsch", false}, {"ru", "Русский", false}, {"tr", "Türkçe", false},       {"ar", "العربية", true},
    {"hi", "हिन्दी", false},   {"ja", "日本語", false},  {"ko", "한국어", false},
};

// All the state of the translation. `game` owns nothing: it points into `read` or `fetched`, or is
// null when English is spoken.
struct Current {
  const Language* language = &kLanguages[0];
  const MessageCatalogue* game = nullptr;  // read (below) or one of those fetched
  std::unique_ptr<MessageCatalogue> read;
  std::unique_ptr<MessageCatalogue> countries;
  std::filesystem::path folder;
  // Raised at each switch, so that a late answer can tell that the language has changed since it
  // was asked for.
  uint64_t version = 0;
  CountryFetch fetchCountries;
  // Where the game's words are fetched: the catalogues that came, by their
  // language, the language on its way (none when nothing is) with the count
  // of asks, and the languages whose words did not come.
  CatalogueFetch fetchCatalogue;
  // Held by unique_ptr so that `game` stays valid when the vector grows.
  std::vector<std::pair<const Language*, std::unique_ptr<MessageCatalogue>>> fetched;
  const Language* pending = nullptr;
  uint64_t asks = 0;
  std::vector<const Language*> failed;
  std::function<void()> arrived;
};
Current& current() {
  static Current c;
  return c;
}

// A catalogue file is small; anything past this is not one.
constexpr std::streamoff kMaxCatalogueBytes = 8 * 1024 * 1024;

// Reads a whole file into memory and parses it; each error names the file, without its folder.
Result<MessageCatalogue> readCatalogue(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("cannot open " + file.filename().string());
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // tellg gives -1 when it fails, which must not reach the cast to size_t below.
  if (size < 0 || size > kMaxCatalogueBytes) return fail(file.filename().string() + " is too large for a catalogue");
  in.seekg(0);
  std::string bytes(size_t(size), '\0');
  if (!in.read(bytes.data(), size)) return fail("cannot read " + file.filename().string());
  auto c = MessageCatalogue::parse(bytes);
  if (!c) return fail(file.filename().string() + ": " + c.error());
  return c;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which the bytes of UTF-8 text can be where char is
  // signed.
  for (char& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return out;
}

}  // namespace

const std::vector<Language>& languages() { return kLanguages; }

// Tries the whole tag first, then only its language part: "es_MX" finds "es", and "pt_PT" finds
// "pt_BR". Gives nullptr when neither fits.
const Language* findLanguage(std::string_view tag) {
  // "de_DE.UTF-8@euro" -> "de_de"; "pt-BR" -> "pt_br".
  std::string t = lower(tag.substr(0, tag.find_first_of(".@")));
  for (char& ch : t)
    if (ch == '-') ch = '_';
  // The plain locales mean untranslated text, which is English.
  if (t == "c" || t == "posix") return &kLanguages[0];
  const std::string primary = t.substr(0, t.find('_'));
  for (const Language& l : kLanguages)
    if (lower(l.code) == t) return &l;
  // Portuguese is the Brazilian catalogue, whichever country the tag names.
  for (const Language& l : kLanguages) {
    const std::string code = lower(l.code);
    if (code.substr(0, code.find('_')) == primary && !primary.empty()) return &l;
  }
  return nullptr;
}

// Lists the tags in order of preference: the entries of LANGUAGE, then the locale, which is the
// first non-empty one of the three variables.
std::vector<std::string> systemLanguageWishes() {
  std::vector<std::string> wishes;
  // LANGUAGE is read only where a locale is set, as gettext does.
  const char* locale = nullptr;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(name); v && *v) {
      locale = v;
      break;
    }
  if (const char* list = std::getenv("LANGUAGE");
      list && *list && locale && std::string_view(locale) != "C" && std::string_view(locale) != "POSIX") {
    std::string_view l(list);
    while (!l.empty()) {
      const size_t colon = l.find(':');
      // Empty entries are dropped: "de::fr" gives "de" and "fr".
      if (colon != 0) wishes.emplace_back(l.substr(0, colon));
      if (colon == std::string_view::npos) break;
      l.remove_prefix(colon + 1);
    }
  }
  if (locale) wishes.emplace_back(locale);
  return wishes;
}

// The setting has to be a code of the table, spelt exactly; an unknown one is passed over for the
// wishes, which are matched loosely. English when nothing fits.
const Language& chooseLanguage(std::string_view setting, const std::vector<std::string>& wishes) {
  if (!setting.empty())
    for (const Language& l : kLanguages)
      if (setting == l.code) return l;
  for (const std::string& w : wishes)
    if (const Language* l = findLanguage(w)) return *l;
  return kLanguages[0];
}

void setCatalogueFolder(const std::filesystem::path& folder) { current().folder = folder; }
const std::filesystem::path& catalogueFolder() { return current().folder; }

namespace {

bool hasFailed(const Language* l) {
  const auto& f = current().failed;
  return std::find(f.begin(), f.end(), l) != f.end();
}

const MessageCatalogue* fetchedFor(const Language* l) {
  for (const auto& [language, catalogue] : current().fetched)
    if (language == l) return catalogue.get();
  return nullptr;
}

// English from now on, as the code has it.
void speakEnglish() {
  Current& c = current();
  // Makes any country names still on their way stale.
  ++c.version;
  // Cleared before `read` is freed, since it may point into it.
  c.game = nullptr;
  c.read.reset();
  c.countries.reset();
  c.language = &kLanguages[0];
}

// Speaks `l` with its game catalogue; its country names from beside it, or
// fetched (they come later, and count only while `l` is still spoken).
void speak(const Language& l, const MessageCatalogue* game) {
  Current& c = current();
  // Clears the previous language's names and raises the version. It also frees `read`, so `game`
  // must not be owned by it here.
  speakEnglish();
  c.game = game;
  c.language = &l;
  const std::filesystem::path dir = c.folder / l.code / "LC_MESSAGES";
  if (c.fetchCountries) {
    // Taken after the version was raised, so the answer counts until the next switch.
    const uint64_t asked = c.version;
    c.fetchCountries(l.code, [asked, name = std::string(l.name)](std::string bytes) {
      Current& now = current();
      if (now.version != asked) return;  // another language by now
      auto countries = MessageCatalogue::parse(bytes);
      if (bytes.empty() || !countries) {
        writeLog(LogLevel::Warning, "Country names stay in English: the " + name + " ones " +
                                        (bytes.empty() ? std::string("did not come") : countries.error()));
        return;
      }
      now.countries = std::make_unique<MessageCatalogue>(std::move(*countries));
    });
    // Where a fetch is set the folder is not tried.
    return;
  }
  // Missing country names cost only a warning; the game's own words stay translated.
  if (auto countries = readCatalogue(dir / "iso_3166-1.mo"))
    c.countries = std::make_unique<MessageCatalogue>(std::move(*countries));
  else
    writeLog(LogLevel::Warning, std::string("Country names stay in English: ") + countries.error());
}

// A fetched game catalogue came (or did not: empty bytes). One that came is
// kept for the next time its language is asked for; it is spoken, and told,
// only when it answers the last ask.
void catalogueCame(const Language& l, const std::string& bytes, uint64_t ask) {
  Current& c = current();
  auto game = MessageCatalogue::parse(bytes);
  const bool ok = !bytes.empty() && game;
  // Moved from only when it is good, so game.error() below can still be asked after a failure.
  if (ok && !fetchedFor(&l)) c.fetched.emplace_back(&l, std::make_unique<MessageCatalogue>(std::move(*game)));
  // Both tests are needed. Asking for German, French, then German again leaves German pending
  // while the first answer is outdated, which the count shows; choosing English clears `pending`
  // without raising the count.
  if (c.pending != &l || c.asks != ask) return;
  // Cleared before the callback runs, so that wantedLanguage() already gives the language really
  // spoken.
  c.pending = nullptr;
  if (ok) {
    speak(l, fetchedFor(&l));
  } else {
    // Remembered so that later calls don't fetch it again unless they ask for that.
    c.failed.push_back(&l);
    writeLog(LogLevel::Warning,
             std::string("The ") + l.name + " catalogue " +
                 (bytes.empty() ? std::string("did not come") : "cannot be read (" + game.error() + ")") +
                 "; speaking English");
    speakEnglish();
  }
  // Told after a failure too, since the text may have gone back to English.
  if (c.arrived) c.arrived();
}

}  // namespace

// True when the language is spoken or on its way, false when it fell back to English. With a
// fetch, a true answer may still turn into English later.
bool useLanguage(const std::string& code, bool askAgain) {
  Current& c = current();
  const Language* wanted = nullptr;
  for (const Language& l : kLanguages)
    if (code == l.code) wanted = &l;
  if (wanted && c.pending == wanted) return true;  // on its way already
  // Any other choice gives up the pending one; should its words still come, they are kept but not
  // spoken.
  c.pending = nullptr;
  if (!wanted) {
    speakEnglish();
    writeLog(LogLevel::Warning, "Language \"" + code + "\" is not one the game speaks; speaking English");
    return false;
  }
  if (wanted == &kLanguages[0]) {
    speakEnglish();
    return true;
  }
  // A fetched language goes through three cases: already here, failed before, or to be asked for.
  if (c.fetchCatalogue) {
    if (const MessageCatalogue* have = fetchedFor(wanted)) {
      speak(*wanted, have);
      return true;
    }
    if (hasFailed(wanted)) {
      if (!askAgain) {
        speakEnglish();  // said when it failed
        return false;
      }
      c.failed.erase(std::find(c.failed.begin(), c.failed.end(), wanted));
    }
    // The language spoken so far stays until it comes.
    c.pending = wanted;
    // `pending` and the count are set before the call, so an answer given from inside it is
    // recognised. Capturing `wanted` is fine, since it points into the table.
    c.fetchCatalogue(wanted->code, [wanted, ask = ++c.asks](std::string bytes) { catalogueCame(*wanted, bytes, ask); });
    return true;
  }
  const std::filesystem::path dir = c.folder / wanted->code / "LC_MESSAGES";
  auto game = readCatalogue(dir / "popit.mo");
  if (!game) {
    speakEnglish();
    writeLog(LogLevel::Warning,
             std::string("The ") + wanted->name + " catalogue cannot be read (" + game.error() + "); speaking English");
    return false;
  }
  auto read = std::make_unique<MessageCatalogue>(std::move(*game));
  // The order matters: speak() frees the old `c.read`, so the new catalogue is stored only
  // afterwards. Stored first, it would be freed while `game` points to it.
  speak(*wanted, read.get());
  c.read = std::move(read);
  return true;
}

void setCatalogueFetch(CatalogueFetch fetch) {
  Current& c = current();
  // A game catalogue that is not `read` lives in `fetched`, which is emptied below; English is
  // spoken first so that `game` doesn't dangle.
  if (c.game && c.game != c.read.get()) speakEnglish();  // the fetched ones go
  c.fetchCatalogue = std::move(fetch);
  c.fetched.clear();
  c.failed.clear();
  // An answer still on its way from the earlier fetch will then not be spoken.
  c.pending = nullptr;
}
void onLanguageArrived(std::function<void()> arrived) { current().arrived = std::move(arrived); }
// The language asked for while it is being fetched, which currentLanguage() doesn't show yet.
const Language& wantedLanguage() {
  const Current& c = current();
  return c.pending ? *c.pending : *c.language;
}

void setCountryFetch(CountryFetch fetch) { current().fetchCountries = std::move(fetch); }

const Language& currentLanguage() { return *current().language; }
uint64_t languageVersion() { return current().version; }
bool mirroredLayout() { return current().language->rightToLeft; }

// Gives a copy, so the text stays valid when the language changes.
std::string tr(std::string_view msgid) {
  if (const auto* c = current().game)
    if (const std::string* s = c->find(msgid)) return *s;
  return std::string(msgid);
}

namespace {
std::string withNumber(std::string form, const std::string& number) {
  // Goes on behind the inserted number; every %d gets the same one, so "%d of %d" with 5 becomes
  // "5 of 5".
  for (size_t at = form.find("%d"); at != std::string::npos; at = form.find("%d", at + number.size()))
    form.replace(at, 2, number);
  return form;
}
}  // namespace

bool translated(std::string_view msgid) {
  const auto* c = current().game;
  // Without a catalogue only English counts as translated. Otherwise form 0 is tried, then the
  // form the rule picks for 1, since either may be empty.
  return !c ? current().language == &kLanguages[0] : c->find(msgid) || c->findPlural(msgid, 1);
}

std::string tr(std::string_view msgid, int64_t number) { return withNumber(tr(msgid), std::to_string(number)); }

// The catalogue is searched by the singular. Without a usable form the English rule decides, so 0
// takes `many`.
std::string trn(std::string_view one, std::string_view many, uint64_t n) {
  std::string form;
  if (const auto* c = current().game; c && c->findPlural(one, n))
    form = *c->findPlural(one, n);
  else
    form = std::string(n == 1 ? one : many);
  return withNumber(std::move(form), std::to_string(n));
}

// Keyed by the English name, which is also the answer when no country catalogue is loaded or it
// lacks the name.
std::string countryName(const std::string& english) {
  if (const auto* c = current().countries.get())
    if (const std::string* s = c->find(english)) return *s;
  return english;
}

}  // namespace engine
