#pragma once
// The built popit-services program, started on a free loopback port for one
// test and stopped with it.
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "backends/desktop/Process.h"

namespace testing_support {

class ServicesProcess {
 public:
  // Starts the program; url() is empty when it did not come up, and
  // output() then holds what it printed.
  explicit ServicesProcess(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(POPIT_BINARY_DIR) + "/popit-services");
    if (!process_.start(args, {.captureOutput = true, .joinErrors = true})) return;
    auto line = process_.readLine(std::chrono::seconds(10));
    if (!line) return;  // ended without coming up
    first_ = *line + "\n";
    const std::string marker = "listening on ";
    size_t at = line->find(marker);
    if (at == std::string::npos) return;
    url_ = line->substr(at + marker.size());
    if (!url_.empty() && url_.back() == '/') url_.pop_back();
  }

  const std::string& url() const { return url_; }
  std::string output() const { return first_ + process_.output(); }
  int port() const { return url_.empty() ? 0 : std::stoi(url_.substr(url_.rfind(':') + 1)); }

  // Stops the program (SIGTERM) and returns its exit code; a stop waits for
  // the server's kept-alive connections.
  int stop() { return process_.stop(std::chrono::seconds(10)); }
  // Ends it at once, as a crash or a power switch would: no clean-up.
  void kill() {
    process_.sendSignal(SIGKILL);
    process_.wait(std::chrono::seconds(10));
  }
  int pid() const { return process_.pid(); }
  // Takes in what it has written so far: a program that writes much (a log
  // line per refusal) would otherwise fill the pipe and stop at its next line.
  void collect() { process_.poll(); }
  // Waits for the program to end on its own and returns its exit code.
  int wait() {
    if (auto code = process_.wait(std::chrono::seconds(30))) return *code;
    return process_.stop();
  }

 private:
  backends::desktop::Process process_;
  std::string first_;
  std::string url_;
};

}  // namespace testing_support
