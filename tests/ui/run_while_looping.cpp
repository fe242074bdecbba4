/*
 * Runs an outside program through GLib with pipes, writes its whole input, then turns the default
 * main context until the child has exited and its output has reached end of file, or until 30
 * seconds pass. A child watch writes the exit status into a ChildState on the stack, and a hung
 * child is killed and reaped before that state goes out of scope. Afterwards the pending UI events
 * are dispatched for about 0.3 seconds (100 rounds of 3 ms), so keys or clicks the program caused
 * arrive before the test checks them. xdotool is this run with the program name put in front.
 */
#include "run_while_looping.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ui/event_loop.h"

namespace lxtest {

bool onPath(const char* program) {
  gchar* path = g_find_program_in_path(program);
  g_free(path);
  // Only the pointer's value is compared after the free; the path itself is never read.
  return path != nullptr;
}

namespace {

struct ChildState {
  bool done = false;
  int status = -1;
};

// How long a program may run, and how long its events get to arrive.
constexpr gint64 kLongestRunUs = 30 * G_USEC_PER_SEC;
constexpr int kSettleRounds = 100;
constexpr gulong kSettleRoundUs = 3000;

}  // namespace

LoopedRun runWhileLooping(std::vector<std::string> argv, const std::string& input, bool readsOutput) {
  std::vector<char*> args;
  // The pointers point into `argv`, which outlives the spawn, and the list ends with the null that
  // the spawn call needs.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  // G_SPAWN_DO_NOT_REAP_CHILD leaves the child unreaped, which g_child_watch_add needs in order to
  // collect its status.
  GSpawnFlags flags = GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD);
  if (!readsOutput) flags = GSpawnFlags(flags | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
  GPid pid = 0;
  gint in = -1, out = -1;
  LoopedRun run;
  if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr, flags, nullptr, nullptr, &pid, &in,
                                readsOutput ? &out : nullptr, nullptr, nullptr))
    return run;
  // All the input is written at once and the pipe is closed, so the program sees end of input;
  // when `input` is empty it only gets the close.
  if (!input.empty()) (void)!::write(in, input.data(), input.size());
  close(in);

  ChildState child;
  const guint watch = g_child_watch_add(
      pid,
      [](GPid p, gint status, gpointer data) {
        auto* c = static_cast<ChildState*>(data);
        c->status = status;
        c->done = true;
        // The watch owns the pid from here on; its status is read later through `child`.
        g_spawn_close_pid(p);
      },
      &child);
  // The output is read as it comes, so a program writing more than a pipe
  // holds still ends.
  GIOChannel* channel = nullptr;
  if (readsOutput) {
    channel = g_io_channel_unix_new(out);
    g_io_channel_set_flags(channel, G_IO_FLAG_NONBLOCK, nullptr);
    g_io_channel_set_encoding(channel, nullptr, nullptr);
  }
  // When output is not read there is no end of file to wait for, so only the child's exit ends the
  // loop.
  bool atEof = !readsOutput;
  const gint64 deadline = g_get_monotonic_time() + kLongestRunUs;
  while (!(child.done && atEof) && g_get_monotonic_time() < deadline) {
    gsize n = 0;
    if (channel) {
      char buf[4096];
      // On a non-blocking channel a read with nothing ready leaves `n` at 0, and only the end of
      // the stream sets `atEof`.
      if (g_io_channel_read_chars(channel, buf, sizeof buf, &n, nullptr) == G_IO_STATUS_EOF) atEof = true;
      run.output.append(buf, n);
    }
    const bool busy = g_main_context_iteration(nullptr, FALSE);
    // The loop sleeps 1 ms only when neither output nor an event came in this round, so a busy
    // child is not slowed down.
    if (n == 0 && !busy) g_usleep(1000);
  }
  if (channel) {
    g_io_channel_unref(channel);
    close(out);
  }
  if (!child.done) {  // hung: the watch must not outlive `child`
    g_source_remove(watch);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  for (int i = 0; i < kSettleRounds; ++i) {
    ui::dispatchPending();
    g_usleep(kSettleRoundUs);
  }
  // A timeout, a kill or a nonzero status all leave exitedWell false.
  run.exitedWell = child.done && g_spawn_check_wait_status(child.status, nullptr);
  return run;
}

void xdotool(std::vector<std::string> args) {
  // xdotool is looked up on PATH; its output is read and then dropped.
  args.insert(args.begin(), "xdotool");
  runWhileLooping(std::move(args));
}

}  // namespace lxtest
