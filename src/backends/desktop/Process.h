#pragma once
// Starting desktop helper programs (the file dialog, the address opener,
// the clipboard) directly, never through a shell, so that no path or
// address can become a command.
#include <optional>
#include <string>
#include <vector>

namespace backends::desktop {

// Whether a program of that name is on the PATH.
bool programExists(const std::string& name);

// Starts a program and does not wait for it. False when it cannot start.
bool spawnDetached(const std::vector<std::string>& argv);

// Starts a program, writes `input` to its standard input and does not wait.
bool spawnWithInput(const std::vector<std::string>& argv, const std::string& input);

// A running program whose standard output is collected without blocking.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool start(const std::vector<std::string>& argv);
  bool running() const { return pid_ > 0; }
  // Once the program has ended: its exit code (or -1 when killed) and output.
  std::optional<int> poll(std::string& output);

 private:
  int pid_ = -1;
  int out_ = -1;
  std::string buffer_;
};

}  // namespace backends::desktop
