// Assist > List of a table of 20,000 records of five character fields
// into an RTF table, beside pandoc converting the same rows given as CSV
// to RTF, in one run. The record count can be lowered with
// LEXMERE_BENCH_LIST_RECORDS for a quick look.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dbwin/database_dialogs.h"
#include "dbwin/work_area_table.h"
#include "random_words.h"
#include "ratio_reporter.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "bench_size.h"
#include "scratch_dir.h"
#include "shell/cfg_slots.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

constexpr int kFields = 5;
constexpr int kWidth = 16;

long records() {
  static const long n = sizeFromEnvironment("LEXMERE_BENCH_LIST_RECORDS", 20000L);
  return n;
}

ScratchDir& scratch() {
  static ScratchDir dir("lexmere-bench-list");
  return dir;
}

// The table and the CSV of the same rows, made once.
void makeData() {
  static bool once = false;
  if (once) return;
  once = true;
  lexmere::registerCoreModules();
  xb::rdd::setDefaultDriver("LXMRDD");
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(lexmere::shell::kCfgSlots));
  std::string file = scratch().path() + "/list.dbf";
  xb::macro::eval("LXDBCREATE('" + file + "', 'W1,C,16:W2,C,16:W3,C,16:W4,C,16:W5,C,16')");
  // The records written straight after the header the table was made with.
  std::string dbf;
  {
    std::ifstream in(file, std::ios::binary);
    dbf.assign(std::istreambuf_iterator<char>(in), {});
  }
  size_t header = static_cast<unsigned char>(dbf[8]) | static_cast<unsigned char>(dbf[9]) << 8;
  dbf.resize(header);
  std::string csv = "W1,W2,W3,W4,W5\n";
  RandomWords rng;
  std::string word;
  for (long r = 1; r <= records(); ++r) {
    dbf += ' ';
    for (int f = 0; f < kFields; ++f) {
      rng.fill(word, 4 + rng.next() % 8);
      // Braces and backslashes that both writers must escape.
      if (r % 7 == 0 && f == 1) word += "{x}\\";
      dbf += word + std::string(size_t(kWidth) - word.size(), ' ');
      csv += (f ? "," : "") + word;
    }
    csv += '\n';
  }
  dbf += '\x1A';
  uint32_t n = static_cast<uint32_t>(records());
  for (int i = 0; i < 4; ++i) dbf[4 + size_t(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << dbf;
  std::ofstream(scratch().path() + "/list.csv", std::ios::binary | std::ios::trunc) << csv;
}

void BM_ListToRtf(benchmark::State& state) {
  makeData();
  xb::ConsoleHost quiet;
  xb::HostScope scope(quiet);
  auto t = lexmere::dbwin::db_table_open(scratch().path() + "/list.dbf", false, 1, std::nullopt, false);
  if (!t) {
    state.SkipWithError("the table does not open");
    return;
  }
  for (auto _ : state)
    if (!lexmere::dbwin::list_records_rtf(*t, scratch().path() + "/list.rtf", "", true))
      state.SkipWithError("List failed");
  t->close_table(false);
}
BENCHMARK(BM_ListToRtf)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PandocCsvToRtf(benchmark::State& state) {
  makeData();
  if (std::system("command -v pandoc >/dev/null 2>&1") != 0) {
    state.SkipWithError("pandoc is not installed");
    return;
  }
  std::string command = "pandoc -f csv -t rtf -s -o " + scratch().path() + "/pandoc.rtf " + scratch().path() + "/list.csv";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("pandoc failed");
}
BENCHMARK(BM_PandocCsvToRtf)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  char what[96];
  std::snprintf(what, sizeof what, "%ld records: List / pandoc (goal: at most 1)", records());
  reporter.printRatio(what, "BM_ListToRtf", "BM_PandocCsvToRtf");
  benchmark::Shutdown();
  return 0;
}
