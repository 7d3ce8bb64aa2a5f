#include "engine/store/Paths.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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
  if (const char* v = std::getenv(var); v && *v == '/') return fs::path(v) / "popit";
  return home() / fallbackUnderHome / "popit";
}

}  // namespace

fs::path dataDir(const fs::path& override) {
  return override.empty() ? xdg("XDG_DATA_HOME", ".local/share") : override;
}

fs::path configDir(const fs::path& override) {
  return override.empty() ? xdg("XDG_CONFIG_HOME", ".config") : override;
}

fs::path prefsFile(const fs::path& dir) { return dir / "prefs.sqlite3"; }

bool ensureDir(const fs::path& dir, std::string& error) {
  const std::string name = dir.string();
  if (dir.empty()) {
    error = "no folder given";
    return false;
  }
  // The missing folders, innermost first.
  std::vector<fs::path> missing;
  fs::path p = dir.lexically_normal();
  if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();  // "a/b/" names "a/b"
  const fs::path target = p;
  struct stat st;
  while (::stat(p.c_str(), &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) {
      error = "cannot create the folder " + name + ": " + p.string() + ": " + std::strerror(errno);
      return false;
    }
    missing.push_back(p);
    fs::path up = p.parent_path();
    if (up.empty() || up == p) break;
    p = up;
  }
  if (!missing.empty() && p != missing.back() && !S_ISDIR(st.st_mode)) {
    error = "cannot create the folder " + name + ": " + p.string() + " is a file";
    return false;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) == 0 || errno == EEXIST) continue;
    error = "cannot create the folder " + name + ": ";
    if (*it != target) error += it->string() + ": ";
    error += std::strerror(errno);
    return false;
  }
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "cannot use " + name + " as a folder: it is a file";
    return false;
  }
  if (::access(dir.c_str(), W_OK | X_OK) != 0) {
    error = "cannot write to the folder " + name + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace engine
