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

// A hold on a data folder for as long as it lives, so that a second game
// started on the same folder finds it taken. It locks the folder itself:
// nothing is written, a read-only folder can be held too, and the system
// lets go when the process ends, however it ends.
class FolderHold {
 public:
  FolderHold() = default;
  ~FolderHold();
  FolderHold(FolderHold&& other) noexcept;
  FolderHold& operator=(FolderHold&& other) noexcept;
  FolderHold(const FolderHold&) = delete;
  FolderHold& operator=(const FolderHold&) = delete;

  enum class State { Held, TakenElsewhere, Unavailable };
  // Tries to take `dir`; Unavailable when it cannot be locked at all (no
  // such folder, a file system without locks): the game then goes on alone.
  static FolderHold take(const std::filesystem::path& dir);
  State state() const { return state_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
};

}  // namespace engine
