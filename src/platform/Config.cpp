/*
 * Overlays a TOML file on settings that already hold values. loadSettings parses the file and
 * hands a TomlReader to Settings::fields, which calls back once per setting with its section, key
 * and target string; the reader overwrites a target only when the key is present. The first value
 * of a wrong type is kept as the error, so the caller gets either every value of the file or its
 * old settings.
 */
#include "platform/Config.h"

#include <cstdlib>
#include <sstream>
#include <system_error>
#include <toml++/toml.h>

namespace engine {

// The strings go by reference so that a reader can write them in place. A key of the file that is
// not listed here is ignored without an error.
void Settings::fields(SettingsFields& f) {
  f.text("leaderboard", "web_url", leaderboard.web_url);
  f.text("leaderboard", "public_code", leaderboard.public_code);
  f.text("leaderboard", "private_code", leaderboard.private_code);
  f.text("country", "ip_echo_url", country.ip_echo_url);
  f.text("country", "geo_lookup_url", country.geo_lookup_url);
  f.text("country", "flag_base_url", country.flag_base_url);
  f.text("local", "country", local.country);
  f.text("store", "details_url", store.details_url);
  f.text("store", "android_package_name", store.android_package_name);
  f.text("store", "ios_app_id", store.ios_app_id);
  f.text("store", "more_apps_link_android", store.more_apps_link_android);
  f.text("store", "more_apps_link_ios", store.more_apps_link_ios);
  f.text("store", "title", store.title);
  f.text("store", "description", store.description);
}

std::filesystem::path defaultConfigPath() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::filesystem::path base;
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory specification asks; unset or
  // empty falls through to HOME too.
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    // With HOME unset or empty the path becomes ./.config/popit/popit.toml, relative to the
    // working directory.
    base = std::filesystem::path(home && *home ? home : ".") / ".config";
  }
  return base / "popit" / "popit.toml";
}

namespace {

class TomlReader : public SettingsFields {
 public:
  // The table is held by reference and must outlive the reader.
  TomlReader(const toml::table& root, std::string file) : root_(root), file_(std::move(file)) {}

  void text(const char* section, const char* key, std::string& value) override {
    if (const toml::node* n = find(section, key)) {
      if (auto s = n->value<std::string>())
        value = *s;
      else
        fail(*n, section, key, "a text in quotes");
    }
  }
  void integer(const char* section, const char* key, long long& value) override {
    if (const toml::node* n = find(section, key)) {
      // value_exact refuses conversions, so 3.0 or true is reported as an error instead of being
      // read as 3 or 1.
      if (auto i = n->value_exact<int64_t>())
        value = *i;
      else
        fail(*n, section, key, "a whole number");
    }
  }

  const std::string& error() const { return error_; }

 private:
  const toml::node* find(const char* section, const char* key) {
    // After the first error every lookup finds nothing, so that error is the one reported and no
    // later field overwrites it.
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
  // Gives the "file:line" prefix of a message, from the position the parser stored in the node.
  std::string where(const toml::node& n) const {
    return file_ + ":" + std::to_string(n.source().begin.line);
  }

  const toml::table& root_;
  std::string file_;
  std::string error_;
};

}  // namespace

bool loadSettings(const std::filesystem::path& file, Settings& settings, std::string& error) {
  std::error_code ec;
  // A missing file counts as success and leaves the settings as passed in.
  if (!std::filesystem::exists(file, ec)) return true;
  toml::table root;
  try {
    root = toml::parse_file(file.string());
  } catch (const toml::parse_error& e) {
    std::ostringstream msg;
    msg << file.string() << ":" << e.source().begin.line << ": " << e.description();
    error = msg.str();
    return false;
  }
  // Read into a copy so a bad file leaves the caller's settings untouched.
  Settings read = settings;
  TomlReader reader(root, file.string());
  read.fields(reader);
  if (!reader.error().empty()) {
    error = reader.error();
    return false;
  }
  settings = read;
  return true;
}

}  // namespace engine
