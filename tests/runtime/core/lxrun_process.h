// Runs build/lxrun as a child process (an argument vector, no shell) and
// collects what it printed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lxtest {

struct LxrunResult {
  std::string out;
  std::string err;
  int status = -1;
};

inline LxrunResult runLxrun(const std::vector<std::string>& args) {
  std::vector<std::string> argv{LEXMERE_LXRUN};
  argv.insert(argv.end(), args.begin(), args.end());
  int out[2], err[2];
  if (pipe(out) != 0) return {};
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
#ifdef __SANITIZE_ADDRESS__
    // A sanitized build's frames are several times larger: the same depth
    // of script calls needs a larger machine stack than the usual 8 MB.
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY) {
      stack.rlim_cur = std::min<rlim_t>(stack.rlim_max, rlim_t{64} << 20);
      setrlimit(RLIMIT_STACK, &stack);
    }
#endif
    std::vector<char*> cargs;
    for (std::string& a : argv) cargs.push_back(a.data());
    cargs.push_back(nullptr);
    execv(cargs[0], cargs.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  LxrunResult r;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&r.out, &r.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) break;
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[k]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// lxrun -e for each expression.
inline LxrunResult evalWithLxrun(const std::vector<std::string>& exprs) {
  std::vector<std::string> args;
  for (const std::string& e : exprs) {
    args.push_back("-e");
    args.push_back(e);
  }
  return runLxrun(args);
}

// The last line lxrun printed (without its line feed).
inline std::string lastLine(const std::string& out) {
  std::string s = out;
  if (!s.empty() && s.back() == '\n') s.pop_back();
  size_t nl = s.rfind('\n');
  return nl == std::string::npos ? s : s.substr(nl + 1);
}

}  // namespace lxtest
