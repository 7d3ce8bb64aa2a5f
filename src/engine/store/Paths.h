#pragma once
// Where the game keeps its data and reads its configuration: the XDG base
// folders, each replaceable by a flag.
#include <filesystem>
#include <string>

#include "engine/core/Result.h"

namespace engine {

// `override` if given, else $XDG_DATA_HOME/popit, else ~/.local/share/popit.
std::filesystem::path dataDir(const std::filesystem::path& override = {});
// `override` if given, else $XDG_CONFIG_HOME/popit, else ~/.config/popit.
std::filesystem::path configDir(const std::filesystem::path& override = {});
// The preference store's file in a data folder.
std::filesystem::path prefsFile(const std::filesystem::path& dataDir);

// Creates the folder and any missing parents (new ones private to the user,
// as XDG asks) and checks that it can be written. A failure's one line names
// the folder; the caller decides whether to go on.
Result<void> ensureDir(const std::filesystem::path& dir);

}  // namespace engine
