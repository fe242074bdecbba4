// The results console: OUT of many lines of 60 characters (each print
// shown at once, its events handled) beside xterm showing the same lines
// through cat, both on the same display (run under xvfb-run).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <string>

#include "shell/console_functions.h"
#include "shell/gui/gui_startup.h"
#include "shell/gui/results_console.h"

namespace {

// Both benchmarks print this same 60-character line, so their times per line can be compared.
const std::string kLine(60, 'x');

void BM_ConsoleOut(benchmark::State& state) {
  // Without a display the GUI cannot start, so the benchmark is skipped rather than timed.
  if (!lexmere::gui::guiInit()) {
    state.SkipWithError("no display");
    return;
  }
  for (auto _ : state) {
    // Each round starts by destroying any console left from an earlier round, so the prints always
    // go to a fresh one.
    lexmere::gui::consoleDestroy();
    for (int64_t i = 0; i < state.range(0); ++i) lexmere::shell::console_out(kLine);
    // Destroying the full console happens with timing paused, so tearing it down is not counted.
    state.PauseTiming();
    lexmere::gui::consoleDestroy();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ConsoleOut)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_XtermCat(benchmark::State& state) {
  gchar* xterm = g_find_program_in_path("xterm");
  if (!xterm || !g_getenv("DISPLAY")) {
    g_free(xterm);
    state.SkipWithError("xterm or the display is missing");
    return;
  }
  char path[] = "/tmp/lexmere-bench-console-XXXXXX";
  int fd = mkstemp(path);
  std::string block;
  // The block is built once, before the timed loop, with state.range(0) lines, each ending in a
  // newline, so cat shows the same lines as OUT.
  for (int64_t i = 0; i < state.range(0); ++i) block += kLine + "\n";
  if (fd < 0 || write(fd, block.data(), block.size()) != ssize_t(block.size())) state.SkipWithError("cannot write");
  close(fd);
  for (auto _ : state) {
    // g_spawn_sync waits for xterm to exit, which it does once cat ends, so each round times
    // xterm's start-up and the showing of every line.
    gchar* argv[] = {xterm, const_cast<gchar*>("-e"), const_cast<gchar*>("cat"), path, nullptr};
    g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, nullptr, nullptr, nullptr,
                 nullptr);
  }
  g_remove(path);
  g_free(xterm);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_XtermCat)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
