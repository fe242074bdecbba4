// Runs a piece of a test in a child process that must end within a bound,
// so a call that hangs or crashes fails the test instead of stopping the
// run.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace lxtest {

// How the child ended.
struct ChildEnd {
  bool in_time = false;  // it ended before the bound
  int exit_code = -1;    // its exit code, -1 when a signal ended it
  int signal = 0;        // the signal that ended it, 0 when none
};

// Whether this program is built with AddressSanitizer (GCC says so by a
// macro, clang through __has_feature).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitized = true;
#else
inline constexpr bool kAddressSanitized = false;
#endif
#else
inline constexpr bool kAddressSanitized = false;
#endif

// AddressSanitizer makes allocation-heavy code many times slower (the more
// so with the full unwinding of every allocation that the sanitized suite
// asks for): a bound meant to catch a hang allows for that.
inline constexpr double kInstrumentedSlowdown = kAddressSanitized ? 10 : 1;

// Forks, runs body in the child and exits with its result (0 for true, 1 for
// false); a child still running after seconds (times the instrumented
// build's slowdown) is killed.
inline ChildEnd run_in_child(const std::function<bool()>& body, double seconds) {
  seconds *= kInstrumentedSlowdown;
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body() ? 0 : 1);
  ChildEnd end;
  if (pid < 0) return end;
  const timespec pause{0, 10 * 1000 * 1000};
  int status = 0;
  for (double waited = 0; waited < seconds; waited += 0.01) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      end.in_time = true;
      if (WIFEXITED(status)) end.exit_code = WEXITSTATUS(status);
      if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
      return end;
    }
    ::nanosleep(&pause, nullptr);
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return end;
}

// The end as a readable text for a failure message.
inline std::string describe(const ChildEnd& end) {
  if (!end.in_time) return "did not end in time";
  if (end.signal) return "ended by signal " + std::to_string(end.signal);
  return "exited with " + std::to_string(end.exit_code);
}

}  // namespace lxtest
