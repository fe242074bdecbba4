// The memory an index build takes: a DBFNTX table of 4,000,000 records
// (C 20 of random digits, N 10.2) gets an index on its C field, and the
// peak resident memory of the build is printed (the peak is reset just
// before it). Give another record count as the first argument for a
// shorter run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>

#include "runtime/core/evalfuncs.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/rtl.h"
#include "scratch_dir.h"

namespace {

using xb::Item;
using xb::rdd::AreaTable;

long g_records = 4'000'000;
std::string g_dir;
long g_peakKb = 0;

// The peak resident set since the last reset, in kB (VmHWM).
long peakKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void resetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void makeTable() {
  xb::rdd::createTable(g_dir + "/big.dbf", {{"C", "C", 20, 0}, {"N", "N", 10, 2}}, "DBFNTX", false, "");
  xb::rdd::WorkArea& a = *AreaTable::global().currentArea();
  uint64_t s = 7;
  char key[32];
  for (long i = 0; i < g_records; ++i) {
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    std::snprintf(key, sizeof key, "%020llu", static_cast<unsigned long long>(s >> 4));
    a.append(true);
    a.putValue(1, Item::string(key));
    a.putValue(2, Item::number(static_cast<double>(i % 100000) / 100.0, 10, 2));
  }
  AreaTable::global().closeAll();
}

void BM_IndexBuild(benchmark::State& st) {
  for (auto _ : st) {
    st.PauseTiming();
    AreaTable::global().closeAll();
    xb::rdd::useArea(false, "DBFNTX", g_dir + "/big.dbf", "", false, false);
    resetPeak();
    st.ResumeTiming();
    xb::rdd::OrderCreateInfo oc;
    oc.bag = g_dir + "/big.ntx";
    oc.keyText = "C";
    if (!AreaTable::global().currentArea()->orderCreate(oc)) st.SkipWithError("the index was not built");
    g_peakKb = std::max(g_peakKb, peakKb());
  }
  AreaTable::global().closeAll();
  st.counters["records"] = static_cast<double>(g_records);
  st.counters["peak_MB"] = static_cast<double>(g_peakKb) / 1024;
}
BENCHMARK(BM_IndexBuild)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc > 1) g_records = std::stol(argv[1]);
  ScratchDir dir("lexmere-bench-index-memory");
  g_dir = dir.path();
  xb::registerEvalFunctions();
  xb::registerRtl();
  xb::registerRdd();
  makeTable();
  benchmark::RunSpecifiedBenchmarks();
  std::printf("\nPeak resident memory of the index build: %.1f MB for %ld records\n",
              static_cast<double>(g_peakKb) / 1024, g_records);
  AreaTable::global().closeAll();
  return 0;
}
