/*
 * Runs a command line through /bin/sh in a forked child and blocks until it ends, giving its exit
 * status or -1.
 */
#include "shell/command_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace lexmere::shell {

int run_shell_command(const std::string& line) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; 127 is the shell's code for a command that could not run.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace lexmere::shell
