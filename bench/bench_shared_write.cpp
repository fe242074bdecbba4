// Writing every record of a table of 80,000 records (C 20, N 10.2) with
// DBEVAL and FIELDPUT: opened shared under FLOCK() beside opened
// exclusively, in one run; the shared figure is printed as a ratio to the
// exclusive one. Beside them, the table opened shared with an index on C,
// each record locked and unlocked on its own as the program's edits go.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "ratio_reporter.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/macro.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/rtl.h"
#include "scratch_dir.h"

namespace {

using xb::Item;
using xb::rdd::AreaTable;

constexpr long kRecords = 80'000;
std::string g_table;
std::string g_index;

void makeTable() {
  xb::rdd::createTable(g_table, {{"C", "C", 20, 0}, {"N", "N", 10, 2}}, "DBFNTX", false, "");
  xb::rdd::WorkArea& a = *AreaTable::global().currentArea();
  char key[32];
  for (long i = 0; i < kRecords; ++i) {
    std::snprintf(key, sizeof key, "%020ld", i * 7919 % kRecords);
    a.append(true);
    a.putValue(1, Item::string(key));
    a.putValue(2, Item::number(0, 10, 2));
  }
  xb::rdd::OrderCreateInfo index;
  index.bag = g_index;
  index.keyText = "C";
  a.orderCreate(index);
  AreaTable::global().closeAll();
}

void writeAll(benchmark::State& st, bool shared) {
  double pass = 0;
  for (auto _ : st) {
    st.PauseTiming();
    AreaTable::global().closeAll();
    xb::rdd::useArea(false, "DBFNTX", g_table, "", shared, false);
    pass += 1;
    st.ResumeTiming();
    if (shared && !xb::macro::eval("FLOCK()").asLogical()) st.SkipWithError("no file lock");
    xb::macro::eval("DBEVAL({|| FIELDPUT(2, RECNO() + " + std::to_string(pass) + ")})");
    xb::macro::eval("DBUNLOCK()");
    AreaTable::global().closeAll();
  }
}

void BM_WriteAll_SharedRecordLocksIndexed(benchmark::State& st) {
  double pass = 0;
  for (auto _ : st) {
    st.PauseTiming();
    AreaTable::global().closeAll();
    xb::rdd::useArea(false, "DBFNTX", g_table, "", true, false);
    AreaTable::global().currentArea()->orderListAdd(g_index, "");
    pass += 1;
    st.ResumeTiming();
    xb::macro::eval("DBEVAL({|| RLOCK(), FIELDPUT(2, RECNO() + " + std::to_string(pass) + "), DBUNLOCK()})");
    AreaTable::global().closeAll();
  }
}

void BM_WriteAll_SharedUnderFlock(benchmark::State& st) { writeAll(st, true); }
void BM_WriteAll_Exclusive(benchmark::State& st) { writeAll(st, false); }
BENCHMARK(BM_WriteAll_SharedUnderFlock)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteAll_Exclusive)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_WriteAll_SharedRecordLocksIndexed)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  ScratchDir dir("lexmere-bench-shared-write");
  g_table = dir.path() + "/t.dbf";
  g_index = dir.path() + "/t.ntx";
  xb::registerEvalFunctions();
  xb::registerRtl();
  xb::registerRdd();
  makeTable();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("Shared under FLOCK / exclusive", "BM_WriteAll_SharedUnderFlock", "BM_WriteAll_Exclusive");
  AreaTable::global().closeAll();
  return 0;
}
