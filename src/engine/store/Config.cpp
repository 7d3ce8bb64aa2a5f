/*
 * Loads a TOML file into a Settings object. The settings list their keys through fields(), and the
 * TomlReader passed to it looks each one up, checks its type and writes the value. loadSettings
 * makes that walk twice, first checking and then applying, and reports a failure with the file and
 * line. For a parse error, keyOnLine reads the file again as plain text to name the key.
 */
#include "engine/store/Config.h"

#include "engine/store/Paths.h"

#include <toml++/toml.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

void ServicesSettings::fields(SettingsFields& f) {
  leaderboardFields(f);
  localFields(f);
}

void ServicesSettings::leaderboardFields(SettingsFields& f) {
  f.text("leaderboard", "web_url", leaderboard.web_url);
  f.text("leaderboard", "public_code", leaderboard.public_code);
  f.text("leaderboard", "private_code", leaderboard.private_code);
  f.text("leaderboard", "database", leaderboard.database);
  f.text("leaderboard", "trusted_proxy", leaderboard.trusted_proxy);
  f.integer("leaderboard", "batch_ms", leaderboard.batch_ms);
  f.integer("leaderboard", "max_add", leaderboard.max_add);
  f.integer("leaderboard", "requests_per_second", leaderboard.requests_per_second);
  f.integer("leaderboard", "requests_burst", leaderboard.requests_burst);
}

void ServicesSettings::localFields(SettingsFields& f) { f.text("local", "country", local.country); }

std::filesystem::path defaultConfigPath() { return configDir() / "popit.toml"; }

namespace {

// Looks up just the keys that fields() names: a key or section not in the file leaves the value as
// it was, and keys in the file that nobody asks for are ignored.
class TomlReader : public SettingsFields {
 public:
  // With `apply` false it only checks the file, changing no value.
  TomlReader(const toml::table& root, std::string file, bool apply)
      : root_(root), file_(std::move(file)), apply_(apply) {}

  void text(const char* section, const char* key, std::string& value) override {
    if (const toml::node* n = find(section, key)) {
      if (auto s = n->value<std::string>()) {
        if (apply_) value = *s;
      } else {
        fail(*n, section, key, "a text in quotes");
      }
    }
  }
  void integer(const char* section, const char* key, long long& value) override {
    if (const toml::node* n = find(section, key)) {
      // value_exact takes only a TOML integer: 2.0 or true is refused rather than converted.
      if (auto i = n->value_exact<int64_t>()) {
        if (apply_) value = *i;
      } else {
        fail(*n, section, key, "a whole number");
      }
    }
  }

  const std::string& error() const { return error_; }

 private:
  const toml::node* find(const char* section, const char* key) {
    // After the first failure every later lookup finds nothing, so error_ keeps the first message.
    if (!error_.empty()) return nullptr;
    const toml::node* s = root_.get(section);
    if (!s) return nullptr;
    if (!s->is_table()) {
      error_ = where(*s) + ": [" + section + "] must be a table";
      return nullptr;
    }
    return s->as_table()->get(key);
  }
  void fail(const toml::node& n, const char* section, const char* key, const char* wanted) {
    error_ = where(n) + ": " + section + "." + key + " must be " + wanted;
  }
  std::string where(const toml::node& n) const { return file_ + ":" + std::to_string(n.source().begin.line); }

  // Held by reference, so the table must outlive the reader; loadSettings keeps both in one scope.
  const toml::table& root_;
  std::string file_;
  bool apply_;
  std::string error_;
};

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The key a line sets, with its table ("push.Push_App_Id"), so that a parse
// error names it too; empty when the line sets no key.
std::string keyOnLine(const std::filesystem::path& file, size_t line) {
  std::ifstream in(file);
  std::string text, table;
  for (size_t n = 1; n < line && std::getline(in, text); ++n) {
    text = trimmed(text);
    if (text.empty() || text[0] != '[') continue;
    // Skips both brackets of an array-of-tables header, so [[a]] gives the name a just as [a]
    // does.
    size_t open = text.find_first_not_of('[');
    if (open == std::string::npos) {  // "[[[": no table's name to give
      table.clear();
      continue;
    }
    size_t close = text.find(']', open);
    // A header without its closing bracket gives the rest of the line as the name.
    table = trimmed(text.substr(open, close == std::string::npos ? std::string::npos : close - open));
  }
  if (!std::getline(in, text)) return {};
  text = trimmed(text);
  size_t eq = text.find('=');
  if (text.empty() || text[0] == '[' || text[0] == '#' || eq == std::string::npos) return {};
  std::string key = trimmed(text.substr(0, eq));
  if (key.empty()) return {};
  return table.empty() ? key : table + "." + key;
}

}  // namespace

Result<void> loadSettings(const std::filesystem::path& file, Settings& settings) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << file.string() << ":" << e.source().begin.line << ": ";
    if (auto key = keyOnLine(file, e.source().begin.line); !key.empty()) msg << key << ": ";
    msg << e.description();
    return fail(msg.str());
  }
  // Checked whole first, so a bad file leaves the caller's settings untouched.
  TomlReader check(root, file.string(), false);
  settings.fields(check);
  if (!check.error().empty()) return fail(check.error());
  // Same table and same keys as the check that just passed, so this walk meets no type error and
  // its error() is not read.
  TomlReader reader(root, file.string(), true);
  settings.fields(reader);
  return {};
}

}  // namespace engine
