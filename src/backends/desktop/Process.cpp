/*
 * Runs child programs through posix_spawn, with pipes for their streams, and follows them to their
 * end. start() fills in the pid and our pipe ends; poll() drains the output, asks once whether the
 * child has ended and stores the exit code, and wait() repeats poll() until its time is up. stop()
 * ends a child by force, while detach() moves its pid to a list shared by the whole process, which
 * later start() and poll() calls reap. Nothing here takes a lock, so calls must not overlap
 * between threads.
 */
#include "backends/desktop/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <thread>

extern char** environ;

namespace backends::desktop {

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kMaxOutput = 1u << 20;

// The pointers lead into argv's own strings, so argv must outlive the result. The null at the end
// is how the spawn call finds the last argument.
std::vector<char*> cArgs(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (auto& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

// Children let run on by themselves; reaped whenever another one is started or polled.
std::vector<pid_t>& detached() {
  static std::vector<pid_t> pids;
  return pids;
}

void reapDetached() {
  // waitpid gives 0 while the child still runs, its pid once reaped and -1 when there is no such
  // child; the last two both drop the entry.
  std::erase_if(detached(), [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; });
}

int exitCodeOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

long long msLeft(Clock::time_point end) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
}

// Writes `input`, waiting up to `timeoutMs` for room in the pipe (0: not at
// all); false when the program takes less.
bool writeAll(int fd, const std::string& input, int timeoutMs = 0) {
  // Without this a full pipe would block the write; now it fails with EAGAIN and the deadline can
  // be checked.
  fcntl(fd, F_SETFL, O_NONBLOCK);
  // A helper that quits before reading must not take the game down with SIGPIPE.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  // The setting holds for the whole process, so it is put back below. While it is ignored, a
  // closed pipe shows up as a failed write, which ends the loop.
  sigaction(SIGPIPE, &ignore, &old);
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  size_t off = 0;
  while (off < input.size()) {
    ssize_t n = ::write(fd, input.data() + off, input.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      long long left = msLeft(end);
      // With a timeout of 0 the first full pipe ends the attempt. A Linux pipe holds 64 KB by
      // default, so a longer input may go in only partly.
      if (left <= 0) break;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, int(std::min<long long>(left, 100)));
      continue;
    }
    if (n <= 0) break;
    off += size_t(n);
  }
  sigaction(SIGPIPE, &old, nullptr);
  return off == input.size();
}

}  // namespace

bool programExists(const std::string& name) {
  if (name.find('/') != std::string::npos) return access(name.c_str(), X_OK) == 0;
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    if (dir.empty()) continue;
    std::string full = dir + "/" + name;
    struct stat st {};
    // Directories usually carry the execute bit too, so access alone would accept a folder of that
    // name.
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return true;
  }
  return false;
}

bool startDetached(const std::vector<std::string>& argv, const ProcessOptions& options) {
  Process p;
  bool started = p.start(argv, options);
  // Detaching clears the pid, so the destructor at the end of this function finds nothing to stop.
  // After a failed spawn there is no pid and nothing is listed.
  p.detach();
  return started;
}

Process::~Process() {
  closeInput();
  if (running()) stop();
  closeOutput();
}

bool Process::start(const std::vector<std::string>& argv, const ProcessOptions& options) {
  reapDetached();
  // running() stays true until poll(), wait() or stop() has noticed the end, so a finished child
  // must be polled before the object can start another.
  if (argv.empty() || running()) return false;
  closeInput();
  closeOutput();
  output_.clear();
  exitCode_.reset();

  // Our ends of the pipes are closed on exec, so no other child inherits them.
  int in[2] = {-1, -1}, out[2] = {-1, -1};
  auto closeAll = [&] {
    for (int* fd : {&in[0], &in[1], &out[0], &out[1]}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  };
  const bool piped = options.input || options.keepInputOpen;
  if (piped && pipe2(in, O_CLOEXEC) != 0) return false;
  if (options.captureOutput && pipe2(out, O_CLOEXEC) != 0) {
    closeAll();
    return false;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (piped)
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
  else
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (options.captureOutput)
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  // The actions run in order, so descriptor 1 already is the pipe or /dev/null when 2 is made a
  // copy of it.
  if (options.joinErrors) posix_spawn_file_actions_adddup2(&fa, 1, 2);
  // The program starts with the signals as a program expects them, whatever
  // this thread blocks or ignores, so that a stop reaches it.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGTERM, SIGINT}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  auto args = cArgs(argv);
  int rc = posix_spawnp(&pid, argv[0].c_str(), &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  // The child's ends are its own now.
  for (int* fd : {&in[0], &out[1]}) {
    // If we kept out[1], the pipe would always have a writer and collect() would not see the end
    // of the output.
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (rc != 0) {
    closeAll();
    return false;
  }
  // Stored before the input is written, so that a start which returns false over a partly taken
  // input still leaves a child to stop or detach.
  pid_ = pid;
  if (options.captureOutput) {
    out_ = out[0];
    fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  if (!piped) return true;
  bool whole = !options.input || writeAll(in[1], *options.input);
  if (options.keepInputOpen)
    in_ = in[1];
  else
    close(in[1]);
  return whole;
}

bool Process::write(const std::string& text, std::chrono::milliseconds timeout) {
  if (in_ < 0) return false;
  return writeAll(in_, text, int(timeout.count()));
}

void Process::closeInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

void Process::collect(int timeoutMs) {
  if (out_ < 0) return;
  if (timeoutMs > 0) {
    pollfd p{out_, POLLIN, 0};
    ::poll(&p, 1, timeoutMs);
  }
  char buf[4096];
  for (;;) {
    ssize_t n = read(out_, buf, sizeof buf);
    if (n > 0) {
      // Past the limit the bytes are read and dropped, so that a talkative program does not get
      // stuck on a full pipe.
      if (output_.size() < kMaxOutput) output_.append(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) closeOutput();  // every writer has closed it
    return;
  }
}

std::optional<int> Process::poll() {
  reapDetached();
  if (!running()) return exitCode_;
  collect(0);
  int status = 0;
  pid_t r = waitpid(pid_, &status, WNOHANG);
  if (r == 0) return std::nullopt;
  // The child may have written between the first collect and its exit. Closing afterwards also
  // ends collection when a grandchild still holds the pipe.
  collect(0);  // what is left after it ended
  closeOutput();
  pid_ = -1;
  exitCode_ = r < 0 ? -1 : exitCodeOf(status);
  return exitCode_;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  int nap = 1;
  for (;;) {
    if (auto code = poll()) return code;
    // A Process that was not started has neither a pid nor an exit code; without this check it
    // would wait out the whole timeout.
    if (!running()) return std::nullopt;
    long long left = msLeft(end);
    if (left <= 0) return std::nullopt;
    int step = int(std::min<long long>(left, nap));
    // With captured output the pause is spent on the pipe, so new output cuts it short. The steps
    // grow 1, 2, 4, 8 and then stay at 10 ms.
    if (out_ >= 0)
      collect(step);
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(step));
    nap = std::min(nap * 2, 10);
  }
}

std::optional<std::string> Process::readLine(std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  for (;;) {
    // Buffered lines come first, even with no time left or the output closed. An unfinished last
    // line stays in output_ for takeOutput().
    size_t nl = output_.find('\n');
    if (nl != std::string::npos) {
      std::string line = output_.substr(0, nl);
      output_.erase(0, nl + 1);
      return line;
    }
    long long left = msLeft(end);
    if (out_ < 0 || left <= 0) return std::nullopt;
    collect(int(std::min<long long>(left, 100)));
  }
}

std::string Process::takeOutput() {
  std::string out = std::move(output_);
  output_.clear();
  return out;
}

void Process::closeOutput() {
  if (out_ >= 0) close(out_);
  out_ = -1;
}

void Process::sendSignal(int sig) {
  if (running()) ::kill(pid_, sig);
}

int Process::stop(std::chrono::milliseconds grace) {
  // A program that reads to the end of its input gets the chance to finish by itself before the
  // signal.
  closeInput();
  if (!running()) return exitCode_.value_or(-1);
  ::kill(pid_, SIGTERM);
  if (auto code = wait(grace)) return *code;
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught or ignored, so this wait without a time limit comes to an end and
  // leaves no zombie.
  waitpid(pid_, nullptr, 0);
  closeOutput();
  pid_ = -1;
  exitCode_ = -1;
  return -1;
}

void Process::detach() {
  closeInput();
  if (running()) detached().push_back(pid_);
  pid_ = -1;
  closeOutput();
}

}  // namespace backends::desktop
