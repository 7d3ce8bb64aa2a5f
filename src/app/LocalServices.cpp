#include "app/LocalServices.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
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
bool writeServicesConfig(const std::filesystem::path& file, const engine::Settings& game, engine::Settings& out,
                         std::string& error) {
  engine::Settings existing;
  std::string ignored;
  if (engine::loadSettings(file, existing, ignored) && !existing.leaderboard.public_code.empty() &&
      !existing.leaderboard.private_code.empty()) {
    out.leaderboard = existing.leaderboard;
  } else {
    out.leaderboard.public_code = randomCode(24, "0123456789abcdef");
    out.leaderboard.private_code =
        randomCode(44, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
  }
  out.local.country = game.local.country;
  std::string text = "# Made by popit for its local services.\n[leaderboard]\npublic_code = " +
                     tomlQuoted(out.leaderboard.public_code) + "\nprivate_code = " +
                     tomlQuoted(out.leaderboard.private_code) + "\n[local]\ncountry = " +
                     tomlQuoted(out.local.country) + "\n";
  std::filesystem::path temp = file;
  temp += ".new";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot write " + temp.string();
    return false;
  }
  fchmod(fd, 0600);
  bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  ::close(fd);
  std::error_code ec;
  if (ok) std::filesystem::rename(temp, file, ec);
  if (!ok || ec) {
    error = "cannot write " + file.string();
    return false;
  }
  return true;
}

std::filesystem::path servicesProgram() {
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "popit-services";
  return self.parent_path() / "popit-services";
}

}  // namespace

bool LocalServices::needed(const engine::Settings& s) {
  return s.leaderboard.web_url.empty() || s.country.ip_echo_url.empty() || s.country.geo_lookup_url.empty() ||
         s.country.flag_base_url.empty();
}

bool LocalServices::start(engine::Settings& settings, const std::filesystem::path& dataDir, std::string& error) {
  if (!needed(settings)) return true;
  std::filesystem::path folder = dataDir / "services";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    error = "cannot make the local services folder " + folder.string() + ": " + ec.message();
    return false;
  }
  engine::Settings own;
  std::filesystem::path config = folder / "services.toml";
  if (!writeServicesConfig(config, settings, own, error)) return false;

  std::filesystem::path program = servicesProgram();
  std::vector<std::string> args = {program.string(), "--listen",  "127.0.0.1:0", "--data-dir",
                                   folder.string(),  "--config", config.string()};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    error = "cannot start the local services: no pipe";
    return false;
  }
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid < 0) {
    close(out[0]);
    close(out[1]);
    error = "cannot start the local services: fork failed";
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // the services end with the game, even after a crash
    if (getppid() != parent) _exit(1);
    dup2(out[1], STDOUT_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
  pid_ = pid;

  // Wait for "popit-services listening on URL", a few seconds at most.
  std::string line;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 50) <= 0) continue;
    char buf[256];
    ssize_t n = ::read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  const std::string marker = "listening on ";
  size_t at = line.find(marker);
  size_t nl = line.find('\n');
  if (at == std::string::npos || nl == std::string::npos || nl < at) {
    stop();
    error = "the local services (" + program.string() + ") did not start";
    return false;
  }
  baseUrl_ = line.substr(at + marker.size(), nl - at - marker.size());  // ends in "/"

  if (settings.leaderboard.web_url.empty()) {
    settings.leaderboard.web_url = baseUrl_ + "lb/";
    settings.leaderboard.public_code = own.leaderboard.public_code;
    settings.leaderboard.private_code = own.leaderboard.private_code;
  }
  if (settings.country.ip_echo_url.empty()) settings.country.ip_echo_url = baseUrl_ + "ip";
  if (settings.country.geo_lookup_url.empty()) settings.country.geo_lookup_url = baseUrl_ + "geo/";
  if (settings.country.flag_base_url.empty()) settings.country.flag_base_url = baseUrl_ + "flags/png/";
  return true;
}

void LocalServices::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  // A moment for a clean stop, then it is ended (its store is safe either way).
  for (int i = 0; i < 150; ++i) {
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    usleep(10000);
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

LocalServices::~LocalServices() { stop(); }

}  // namespace app
