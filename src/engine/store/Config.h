#pragma once
// Settings read from one TOML file: the addresses and access codes of the
// outside services live there, never in the code. A program lists its keys
// once (Settings::fields); loading, type checks and defaults follow.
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

// A program's settings: the keys of its configuration file, each listed
// once in fields(), from which loading, type checks and defaults follow.
// The game's are game::GameSettings (src/game/shell/GameSettings.h).
class Settings {
 public:
  virtual ~Settings() = default;
  virtual void fields(SettingsFields&) {}
};

// The keys the game and popit-services share: the leaderboard's section
// (the service's address for the game; its codes for both; the rest for
// popit-services alone) and the country the local geolocation answers.
struct ServicesSettings : Settings {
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
  struct Local {
    std::string country;  // what the local geolocation answers ("" = from the locale)
  } local;

  void fields(SettingsFields& f) override;

 protected:
  void leaderboardFields(SettingsFields& f);
  void localFields(SettingsFields& f);
};

// $XDG_CONFIG_HOME/popit/popit.toml, else ~/.config/popit/popit.toml.
std::filesystem::path defaultConfigPath();

// Reads `file` over the defaults in `settings`. A missing file leaves the
// defaults and succeeds. A file that does not parse, or a key of the wrong
// type, fails naming the file, the line and the key, and changes nothing.
Result<void> loadSettings(const std::filesystem::path& file, Settings& settings);

}  // namespace engine
