// RELINK after removing ten records of a registered table of 200,000
// records that two registered tables of 200,000 records refer to (each
// record of each table holds one mark into it), beside perl rewriting the
// same marks in text dumps of the three tables, in one run.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "dbwin/relink.h"
#include "ratio_reporter.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "scratch_dir.h"
#include "shell/cfg_slots.h"
#include "var_table_writer.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

constexpr long kRecords = 200000;
constexpr long kFirst = 1000, kRemoved = 10;

// Made once on first call and kept for the rest of the process, so both benchmarks share one
// folder.
ScratchDir& dir() {
  static ScratchDir d("lexmere-bench-relink");
  return d;
}

// Builds one mark as text: mark(1, 42) gives see \X<1.42>word 42\x. The text after the mark
// repeats the record number, so the perl rewrite can keep that text when it drops the mark.
std::string mark(int slot, long record) {
  return "see \\X<" + std::to_string(slot) + "." + std::to_string(record) + ">word " + std::to_string(record) + "\\x";
}
// Spreads the references over every record: target(1) = 7919 % 200000 + 1 = 7920. Results fall in
// 1..200000, so some marks land in the removed range and many land above it.
long target(long r) { return (r * 7919) % kRecords + 1; }

void makeTables() {
  // Both benchmarks call this, and the flag builds the tables, the dump and the registrations only
  // once per process.
  static bool made = false;
  if (made) return;
  made = true;
  lexmere::registerCoreModules();
  xb::rdd::setDefaultDriver("LXMRDD");
  const std::string d = dir().path() + "/";
  // CFG is declared as a public array of kCfgSlots items before cfg_set is called on the registry
  // folder.
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(lexmere::shell::kCfgSlots));
  lexmere::shell::cfg_set(lexmere::shell::CFG_DBREG_PATH, xb::str(d));
  writeVarTable(d + "words.dbf", kRecords, [](long r) { return mark(0, target(r)); });
  // One dump holds the marks of all three tables in table order, 600,000 lines in all. Each line
  // is the same text as the record it copies.
  std::ofstream dump(d + "dump.txt", std::ios::binary);
  for (long r = 1; r <= kRecords; ++r) dump << mark(0, target(r)) << "\n";
  for (const char* name : {"refs1", "refs2"}) {
    // Both reference tables get identical contents, offset by three from words: record r points at
    // target(r + 3).
    writeVarTable(d + name + ".dbf", kRecords, [](long r) { return mark(1, target(r + 3)); });
    // Each reference table's marks carry slot 1, the number this file pairs with words.
    std::ofstream(d + name + ".inf", std::ios::binary) << "lookup[1] = words\r\n";
    for (long r = 1; r <= kRecords; ++r) dump << mark(1, target(r + 3)) << "\n";
  }
  // All three tables are registered under 'bench' only after every file has been written.
  for (const char* name : {"words", "refs1", "refs2"})
    xb::macro::eval("DBREG_ADD('" + d + name + ".dbf', 'bench', '', .T.)");
}

void BM_RelinkAfterZap(benchmark::State& state) {
  makeTables();
  xb::ConsoleHost quiet;
  xb::HostScope scope(quiet);
  // words is opened in area 1 outside the timed loop and closed by LXUSE() after it, so only the
  // relinking is timed.
  xb::macro::eval("LXUSE('" + dir().path() + "/words.dbf', 1)");
  for (auto _ : state) {
    // Marks to 1000..1009 get shift 0 and marks to 1010..200000 get shift -10, the same two cases
    // the perl script below tests for.
    lexmere::dbwin::relink_ranges({{kFirst, kFirst + kRemoved - 1, 0}, {kFirst + kRemoved, kRecords, -kRemoved}});
  }
  xb::macro::eval("LXUSE()");
}
BENCHMARK(BM_RelinkAfterZap)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_PerlRewritesDumps(benchmark::State& state) {
  makeTables();
  const std::string d = dir().path() + "/";
  // A number in 1000..1009 leaves only the text inside the mark: \X<0.1005>word 1005\x becomes
  // word 1005. A number of 1010 or more loses 10: \X<1.2000>word 2000\x becomes \X<1.1990>word
  // 2000\x. Any other mark is kept as matched.
  std::string script = "s/\\\\X<([01])\\.(\\d+)>(.*?)\\\\x/$2>=" + std::to_string(kFirst) + "&&$2<" +
                       std::to_string(kFirst + kRemoved) + "?$3:$2>=" + std::to_string(kFirst + kRemoved) +
                       "?\"\\\\X<$1.\".($2-" + std::to_string(kRemoved) + ").\">$3\\\\x\":$&/ge";
  for (auto _ : state) {
    pid_t pid = fork();
    // The child sends perl's output to dump.out and leaves with 127 if exec fails. The parent
    // waits, so the timing covers the whole process.
    if (pid == 0) {
      std::freopen((d + "dump.out").c_str(), "w", stdout);
      execlp("perl", "perl", "-pe", script.c_str(), (d + "dump.txt").c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_PerlRewritesDumps)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Each name carries the /iterations:2 suffix added by Iterations(2). The ratio is printed only
  // when both times are positive.
  double ours = reporter.times["BM_RelinkAfterZap/iterations:2"];
  double perl = reporter.times["BM_PerlRewritesDumps/iterations:2"];
  if (ours > 0 && perl > 0) std::printf("RELINK / perl: %.2f (goal: within 3)\n", ours / perl);
  benchmark::Shutdown();
  return 0;
}
