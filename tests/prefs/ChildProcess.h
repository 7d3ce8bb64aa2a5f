#pragma once
// A way to run code in a child process that may die without cleaning up.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace prefs_test {

// Runs `body` in a forked child and returns its exit status (128 + signal if
// it was killed). The child leaves with _exit, running no destructor.
inline int inChild(const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) _exit(body());
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace prefs_test
