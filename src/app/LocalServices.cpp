#include "app/LocalServices.h"
#include "game/shell/GameSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <vector>

namespace app {

namespace {

std::string randomCode(size_t length, const char* alphabet) {
  std::random_device rd;
  size_t n = std::char_traits<char>::length(alphabet);
  std::uniform_int_distribution<size_t> pick(0, n - 1);
  std::string out;
  for (size_t i = 0; i < length; ++i) out += alphabet[pick(rd)];
  return out;
}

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

// The services' own settings file, readable by this user only since it holds
// the write code. Codes made once are kept, so a restart changes nothing.
engine::Result<void> writeServicesConfig(const std::filesystem::path& file, const game::GameSettings& game,
                                         game::GameSettings& out) {
  game::GameSettings existing;
  if (engine::loadSettings(file, existing) && !existing.leaderboard.public_code.empty() &&
      !existing.leaderboard.private_code.empty()) {
    out.leaderboard = existing.leaderboard;
  } else {
    out.leaderboard.public_code = randomCode(24, "0123456789abcdef");
    out.leaderboard.private_code = randomCode(44, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
  }
  out.local.country = game.local.country;
  std::string text = "# Made by popit for its local services.\n[leaderboard]\npublic_code = " +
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
  if (fd < 0) return engine::fail("cannot write " + temp.string());
  fchmod(fd, 0600);
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, file, ec);
  if (!ok || ec) return engine::fail("cannot write " + file.string());
  return {};
}

std::filesystem::path servicesProgram() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "popit-services";
  return self.parent_path() / "popit-services";
}

}  // namespace

bool LocalServices::needed(const game::GameSettings& s) {
  return s.leaderboard.web_url.empty() || s.country.ip_echo_url.empty() || s.country.geo_lookup_url.empty() ||
         s.country.flag_base_url.empty();
}

engine::Result<void> LocalServices::start(game::GameSettings& settings, const std::filesystem::path& dataDir) {
  if (auto launched = launch(settings, dataDir); !launched) return launched;
  return ready(settings);
}

engine::Result<void> LocalServices::launch(const game::GameSettings& settings, const std::filesystem::path& dataDir) {
  if (!needed(settings)) return {};
  std::filesystem::path folder = dataDir / "services";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return engine::fail("cannot make the local services folder " + folder.string() + ": " + ec.message());
  std::filesystem::path config = folder / "services.toml";
  if (auto written = writeServicesConfig(config, settings, own_); !written) return written;

  std::filesystem::path program = servicesProgram();
  // `--parent`: the services end with the game, even after a crash.
  std::vector<std::string> args = {program.string(), "--listen",      "127.0.0.1:0",
                                   "--data-dir",     folder.string(), "--config",
                                   config.string(),  "--parent",      std::to_string(getpid())};
  failure_ = "the local services (" + program.string() + ") did not start";
  if (!process_.start(args, {.captureOutput = true})) return engine::fail(failure_);
  launched_ = true;
  return {};
}

engine::Result<void> LocalServices::ready(game::GameSettings& settings) {
  if (!launched_) return {};
  if (!answered_) {
    answered_ = true;
    // Wait for "popit-services listening on URL", a few seconds at most.
    std::optional<std::string> line = process_.readLine(std::chrono::seconds(5));
    // Nothing else it prints is read.
    process_.closeOutput();
    const std::string marker = "listening on ";
    size_t at = line ? line->find(marker) : std::string::npos;
    if (at == std::string::npos) {
      process_.stop();
    } else {
      baseUrl_ = line->substr(at + marker.size());  // ends in "/"
      failure_.clear();
    }
  }
  if (!failure_.empty()) return engine::fail(failure_);

  if (settings.leaderboard.web_url.empty()) {
    settings.leaderboard.web_url = baseUrl_ + "lb/";
    settings.leaderboard.public_code = own_.leaderboard.public_code;
    settings.leaderboard.private_code = own_.leaderboard.private_code;
  }
  if (settings.country.ip_echo_url.empty()) settings.country.ip_echo_url = baseUrl_ + "ip";
  if (settings.country.geo_lookup_url.empty()) settings.country.geo_lookup_url = baseUrl_ + "geo/";
  if (settings.country.flag_base_url.empty()) settings.country.flag_base_url = baseUrl_ + "flags/png/";
  return {};
}

}  // namespace app
