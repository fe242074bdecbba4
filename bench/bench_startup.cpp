// Start-up of the headless runner beside the sqlite3 shell's: `lxrun -e 1`
// and `sqlite3 :memory: "SELECT 1;"` each started, run and waited for, in
// the same run. Each benchmark also reports the peak memory of one start
// (max_rss_kb). Prints the ratio of the start times at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ratio_reporter.h"

extern char** environ;

namespace {

// Runs the program with its output thrown away; its peak resident memory
// in kB, or -1 when it could not be started or failed.
long runOnce(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void measureStarts(benchmark::State& state, const std::vector<std::string>& argv) {
  long rss = 0;
  for (auto _ : state) {
    rss = runOnce(argv);
    if (rss < 0) {
      state.SkipWithError(("could not run " + argv[0]).c_str());
      return;
    }
  }
  state.counters["max_rss_kb"] = double(rss);
}

void BM_Start_Lxrun(benchmark::State& state) { measureStarts(state, {LEXMERE_LXRUN, "-e", "1"}); }
BENCHMARK(BM_Start_Lxrun)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_Start_Sqlite3Shell(benchmark::State& state) { measureStarts(state, {"sqlite3", ":memory:", "SELECT 1;"}); }
BENCHMARK(BM_Start_Sqlite3Shell)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("\nlxrun -e 1 start / sqlite3 shell start", "BM_Start_Lxrun", "BM_Start_Sqlite3Shell");
  return 0;
}
