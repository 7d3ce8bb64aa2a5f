/*
 * Works out where data and configuration live, makes such a folder usable, and lets one process
 * claim it. The path functions create nothing, so a missing folder needs ensureDir before
 * FolderHold::take can open it; otherwise the hold stays Unavailable. The lock lasts while its
 * descriptor is open, which a move hands on and the destructor ends.
 */
#include "engine/store/Paths.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace engine {

namespace fs = std::filesystem;

namespace {

fs::path home() {
  if (const char* h = std::getenv("HOME"); h && *h) return h;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && *pw->pw_dir) return pw->pw_dir;
  return fs::current_path();
}

// XDG: an unset, empty or relative variable is ignored.
fs::path xdg(const char* var, const char* fallbackUnderHome) {
  // Testing the first character also rejects an empty value, which starts with its terminator.
  if (const char* v = std::getenv(var); v && *v == '/') return fs::path(v) / "popit";
  return home() / fallbackUnderHome / "popit";
}

}  // namespace

fs::path dataDir(const fs::path& override) {
  return override.empty() ? xdg("XDG_DATA_HOME", ".local/share") : override;
}

fs::path configDir(const fs::path& override) { return override.empty() ? xdg("XDG_CONFIG_HOME", ".config") : override; }

fs::path prefsFile(const fs::path& dir) { return dir / "prefs.sqlite3"; }

Result<void> ensureDir(const fs::path& dir) {
  const std::string name = dir.string();
  if (dir.empty()) return fail("no folder given");
  // The missing folders, innermost first.
  std::vector<fs::path> missing;
  fs::path p = dir.lexically_normal();
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();  // "a/b/" names "a/b"
  const fs::path target = p;
  struct stat st;
  while (::stat(p.c_str(), &st) != 0) {
    // ENOTDIR climbs on like ENOENT: for "/x/f/d" with f a plain file, stat fails on d, succeeds
    // on "/x/f", and the check after the loop names that file.
    if (errno != ENOENT && errno != ENOTDIR) {
      return fail("cannot create the folder " + name + ": " + p.string() + ": " + std::strerror(errno));
    }
    missing.push_back(p);
    fs::path up = p.parent_path();
    if (up.empty() || up == p) break;
    p = up;
  }
  // If the climb ran out of parents, p is still the last missing entry and no stat has filled st,
  // so st must not be read.
  if (!missing.empty() && p != missing.back() && !S_ISDIR(st.st_mode)) {
    return fail("cannot create the folder " + name + ": " + p.string() + " is a file");
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // EEXIST passes because another process may have made the folder since the climb; the stat
    // below checks the result.
    if (::mkdir(it->c_str(), 0700) == 0 || errno == EEXIST) continue;
    std::string error = "cannot create the folder " + name + ": ";
    if (*it != target) error += it->string() + ": ";
    return fail(error + std::strerror(errno));
  }
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    return fail("cannot use " + name + " as a folder: it is a file");
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    return fail("cannot write to the folder " + name + ": " + std::strerror(errno));
  }
  return {};
}

FolderHold::~FolderHold() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
FolderHold::FolderHold(FolderHold&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), state_(std::exchange(other.state_, State::Unavailable)) {}

FolderHold& FolderHold::operator=(FolderHold&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    state_ = std::exchange(other.state_, State::Unavailable);
  }
  return *this;
}

FolderHold FolderHold::take(const fs::path& dir) {
  FolderHold hold;
  // Not inherited: the local services the game starts must not keep it.
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return hold;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // errno is read before close, which may overwrite it.
    hold.state_ = errno == EWOULDBLOCK ? State::TakenElsewhere : State::Unavailable;
    ::close(fd);
    return hold;
  }
  hold.fd_ = fd;
  hold.state_ = State::Held;
  return hold;
}

}  // namespace engine
