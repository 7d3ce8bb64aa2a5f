/*
 * Keeps the leaderboard codes stable across starts by reading them back from the settings file and
 * making new ones only when either is absent. The whole file is then rebuilt as text and compared
 * with what is on disk; a difference in content or too open a mode leads to a write through a
 * temporary file and a rename.
 */
#include "engine/store/ServicesConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/core/Random.h"

namespace engine {

std::string tomlQuoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

Result<void> keepServicesConfig(const std::filesystem::path& file, const std::string& country, ServicesSettings& out) {
  ServicesSettings existing;
  // The codes are kept or replaced as a pair: one empty code renews both.
  if (engine::loadSettings(file, existing) && !existing.leaderboard.public_code.empty() &&
      !existing.leaderboard.private_code.empty()) {
    out.leaderboard = existing.leaderboard;
  } else {
    out.leaderboard.public_code = randomCode(24);
    out.leaderboard.private_code = randomCode(44, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
  }
  out.local.country = country;
  std::string text = "# The local services' leaderboard codes, made once and kept.\n[leaderboard]\npublic_code = " +
                     tomlQuoted(out.leaderboard.public_code) +
                     "\nprivate_code = " + tomlQuoted(out.leaderboard.private_code) +
                     "\n[local]\ncountry = " + tomlQuoted(out.local.country) + "\n";
  // Unchanged and still private (the usual start): no write, and no wait for the disk.
  {
    namespace fs = std::filesystem;
    std::error_code ec;
    auto perms = fs::status(file, ec).permissions();
    bool private_ = !ec && (perms & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none;
    std::ifstream in(file, std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (private_ && in && now == text) return {};
  }
  std::filesystem::path temp = file;
  temp += ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot write " + temp.string());
  // The mode given to open counts only when it creates the file; a leftover ".new" would keep its
  // old one.
  fchmod(fd, 0600);
  // A short write counts as failure, and the sync comes before the rename so that the final name
  // does not point at unsynced text.
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, file, ec);
  if (!ok || ec) return fail("cannot write " + file.string());
  return {};
}

}  // namespace engine
