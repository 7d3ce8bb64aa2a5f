#pragma once
// The built popit-services program, started on a free loopback port for one
// test and stopped (by its process id) with it.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

class ServicesProcess {
 public:
  // Starts the program; url() is empty when it did not come up, and
  // output() then holds what it printed.
  explicit ServicesProcess(std::vector<std::string> args) {
    std::string exe = std::string(POPIT_BINARY_DIR) + "/popit-services";
    args.insert(args.begin(), exe);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, out[1], 2);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    if (posix_spawn(&pid_, exe.c_str(), &fa, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    fd_ = out[0];
    readFirstLine();
  }
  ~ServicesProcess() {
    stop();
    if (fd_ >= 0) close(fd_);
  }
  ServicesProcess(const ServicesProcess&) = delete;
  ServicesProcess& operator=(const ServicesProcess&) = delete;

  const std::string& url() const { return url_; }
  const std::string& output() const { return output_; }
  int port() const { return url_.empty() ? 0 : std::stoi(url_.substr(url_.rfind(':') + 1)); }

  // Stops the program (SIGTERM) and returns its exit code.
  int stop() {
    if (pid_ <= 0) return exitCode_;
    kill(pid_, SIGTERM);
    return wait();
  }
  // Waits for the program to end on its own and returns its exit code.
  int wait() {
    if (pid_ <= 0) return exitCode_;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitCode_;
  }

 private:
  void readFirstLine() {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[512];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) return;  // ended without coming up
      output_.append(buf, static_cast<size_t>(n));
      size_t nl = output_.find('\n');
      if (nl == std::string::npos) continue;
      const std::string marker = "listening on ";
      size_t at = output_.find(marker);
      if (at != std::string::npos && at < nl) {
        url_ = output_.substr(at + marker.size(), nl - at - marker.size());
        if (!url_.empty() && url_.back() == '/') url_.pop_back();
      }
      return;
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  int exitCode_ = -1;
  std::string url_;
  std::string output_;
};

}  // namespace testing_support
