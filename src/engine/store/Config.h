#pragma once
// The game's settings, read from one TOML file: the addresses and access
// codes of the outside services live here, never in the code.
//
// Adding a section: a struct with its keys, one line in Settings, and its
// keys listed once in Settings::fields (Config.cpp); loading, type checks
// and defaults follow from that list.
#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// Visits every key of the settings with its section, name and value.
class SettingsFields {
 public:
  virtual ~SettingsFields() = default;
  virtual void text(const char* section, const char* key, std::string& value) = 0;
  virtual void integer(const char* section, const char* key, long long& value) = 0;
};

struct Settings {
  struct Leaderboard {
    std::string web_url;       // base of the leaderboard service, path ending in "/lb/"
    std::string public_code;   // read code
    std::string private_code;  // write code: secret, never logged
    // popit-services only. Where the rows live: "" for the SQLite file in
    // the data folder, or a PostgreSQL address ("postgresql:///popit?host=...");
    // it may hold a password, so it is never logged.
    std::string database;
    // The front (its address) whose X-Forwarded-For names the client; "" trusts none.
    std::string trusted_proxy;
    long long batch_ms = 0;              // how long a batch of adds stays open (0: what came during the last commit)
    long long max_add = 100000;          // most pops one add may bring
    long long requests_per_second = 20;  // per client address, refilling its bucket
    long long requests_burst = 100;      // the bucket's size
  } leaderboard;
  struct Country {
    std::string ip_echo_url;     // replies with the caller's public IP
    std::string geo_lookup_url;  // ends in "/"; IP and "/json/" follow
    std::string flag_base_url;   // path ends in "/png/"; a country name follows
  } country;
  struct Local {
    std::string country;  // what the local geolocation answers ("" = from the locale)
  } local;
  struct Push {
    std::string Push_App_Id;  // the game's application id at the push-notification service
  } push;
  // The store identity of the game and its links (rate, more apps, share).
  struct Store {
    // The Android store's app-details page up to "?id="; the package name follows.
    std::string details_url = "https://play.google.com/store/apps/details?id=";
    std::string android_package_name;  // "" = the running app's identifier
    std::string ios_app_id;
    std::string more_apps_link_android = "https://play.google.com/store/apps/developer?id=Popit+Fidget+Games";
    std::string more_apps_link_ios;
    std::string title;        // subject line of the shared text
    std::string description;  // the line after the store link in the shared text
  } store;

  void fields(SettingsFields& f);
};

// $XDG_CONFIG_HOME/popit/popit.toml, else ~/.config/popit/popit.toml.
std::filesystem::path defaultConfigPath();

// Reads `file` over the defaults in `settings`. A missing file leaves the
// defaults and succeeds. A file that does not parse, or a key of the wrong
// type, fails naming the file, the line and the key.
Result<void> loadSettings(const std::filesystem::path& file, Settings& settings);

}  // namespace engine
