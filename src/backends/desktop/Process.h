#pragma once
// Starting other programs: the desktop's file dialog, the local services,
// and the programs tests drive. Programs are started directly with an
// argument vector, never through a shell, so that no path or address can
// become a command.
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace backends::desktop {

// Whether a program of that name is on the PATH (or, for a name with a "/",
// whether that file may be run).
bool programExists(const std::string& name);

// How a started program's standard streams are joined to ours.
struct ProcessOptions {
  // Written to its standard input, which then ends; without it, /dev/null.
  std::optional<std::string> input = std::nullopt;
  // Its standard input stays open after `input` for write(), until
  // closeInput(): a program driven line by line from its answers.
  bool keepInputOpen = false;
  // Its standard output is collected (poll, wait, readLine); else /dev/null.
  bool captureOutput = false;
  // Its standard error goes where its standard output goes; else it is ours.
  bool joinErrors = false;
};

// Starts a program and lets it run on by itself (false as for Process::start).
bool startDetached(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// One started program. Ending the object stops the program (unless it was
// detached), so no child outlives its owner by accident.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // Starts argv[0] (found on the PATH unless it holds a "/"). False when it
  // cannot start, or when it does not take the whole input at once: a
  // program that reads nothing must not hold up the game. In that second
  // case it runs on, to be stopped or detached.
  bool start(const std::vector<std::string>& argv, const ProcessOptions& options = {});
  bool running() const { return pid_ > 0; }
  int pid() const { return pid_; }

  // Collects output without blocking; once the program has ended, its exit
  // code (-1 when a signal ended it).
  std::optional<int> poll();
  // As poll, waiting up to `timeout` for the program to end.
  std::optional<int> wait(std::chrono::milliseconds timeout);
  // Waits up to `timeout` for a whole line of output and takes it from
  // output() (without its line feed). Nothing when the time is up or the
  // output ended first.
  std::optional<std::string> readLine(std::chrono::milliseconds timeout);
  // Writes to the standard input kept open, waiting up to `timeout` for the
  // program to take it all. False when it does not (it quit, or reads no more).
  bool write(const std::string& text, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
  // Ends its standard input, as the end of a file would.
  void closeInput();
  // The output collected so far (at most 1 MB is kept).
  const std::string& output() const { return output_; }
  std::string takeOutput();
  // Stops collecting: what the program writes later goes nowhere.
  void closeOutput();

  // Sends it a signal and does not wait.
  void sendSignal(int sig);
  // Asks it to end (SIGTERM), gives it `grace` to do so, then kills it.
  // Returns its exit code.
  int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(1500));
  // Lets it run on by itself; it is reaped whenever it ends.
  void detach();

 private:
  // Reads what the program has written, waiting up to `timeoutMs` for the first of it.
  void collect(int timeoutMs);
  int pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string output_;
  std::optional<int> exitCode_;
};

}  // namespace backends::desktop
