#pragma once
// The local services' own settings file: the leaderboard's read and write
// codes, made once and kept, so that a restart changes nothing. The game
// writes it for the popit-services it starts; popit-services started with no
// codes set keeps one in its data folder.
#include <filesystem>
#include <string>

#include "engine/core/Result.h"
#include "engine/store/Config.h"

namespace engine {

// Reads the codes kept in `file`, or makes new ones, into out.leaderboard,
// sets out.local.country to `country`, and writes the file again when it
// changed or is readable by others (it holds the write code: 0600).
Result<void> keepServicesConfig(const std::filesystem::path& file, const std::string& country, ServicesSettings& out);

// `s` as a TOML basic string, quotes and escapes included.
std::string tomlQuoted(const std::string& s);

}  // namespace engine
