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
// The game's own are game::GameSettings (src/game/shell/GameSettings.h).
class Settings {
 public:
  virtual ~Settings() = default;
  virtual void fields(SettingsFields&) {}
};

// $XDG_CONFIG_HOME/popit/popit.toml, else ~/.config/popit/popit.toml.
std::filesystem::path defaultConfigPath();

// Reads `file` over the defaults in `settings`. A missing file leaves the
// defaults and succeeds. A file that does not parse, or a key of the wrong
// type, fails naming the file, the line and the key, and changes nothing.
Result<void> loadSettings(const std::filesystem::path& file, Settings& settings);

}  // namespace engine
