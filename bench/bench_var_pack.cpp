// A table of 500,000 records with one variable field (200 bytes each), a
// third of whose values are then replaced by longer ones (moved to the
// heap's end, their old slots freed), beside sqlite3 doing the same to a
// table of the same rows, in one run:
//   commit  DBCOMMIT after the updates (the freed slots are marked) against
//           sqlite3's COMMIT of the same UPDATEs;
//   pack    LXMRDD_VARPACK of the heap against sqlite3's VACUUM.
// The table is opened as the workbench opens it (shared) or exclusively.
// The size can be lowered with LEXMERE_BENCH_VARPACK_RECORDS.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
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

using xb::Item;
using xb::rdd::AreaTable;

constexpr size_t kValueLength = 200;

long records() {
  static const long n = sizeFromEnvironment("LEXMERE_BENCH_VARPACK_RECORDS", 500000L);
  return n;
}

// Every third record, in a scattered order, gets a longer value.
std::vector<long> updatedRecords() {
  std::vector<long> v;
  for (long r = 1; r <= records(); r += 3) v.push_back(r);
  std::shuffle(v.begin(), v.end(), std::mt19937(11));
  return v;
}

std::string valueOf(long r, size_t length = kValueLength) {
  static const std::string pool = [] {
    std::mt19937 rng(7);
    std::string p;
    const char* words[] = {"water ", "stone ", "river ", "mountain ", "bird ", "tree ", "fire ", "night "};
    while (p.size() < (1 << 20)) p += words[rng() % 8];
    return p;
  }();
  size_t at = (static_cast<size_t>(r) * 2654435761u) % (pool.size() - 2 * kValueLength);
  return pool.substr(at, length);
}

void setUp() {
  static bool once = false;
  if (once) return;
  once = true;
  lexmere::registerCoreModules();
  xb::rdd::setDefaultDriver("LXMRDD");
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(lexmere::shell::kCfgSlots));
}

// The milliseconds of the last run of each part, by benchmark.
std::map<std::string, double> g_commitMs, g_packMs;

double msSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Writes the table, opens it and replaces the values (untimed); times the
// commit and then the pack.
void BM_LxmrddCommitAndPack(benchmark::State& state, bool exclusive) {
  setUp();
  xb::ConsoleHost quiet;
  xb::HostScope scope(quiet);
  double commitMs = 0, packMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir("lexmere-bench-var-pack");
    std::string file = dir.path() + "/big.dbf";
    writeVarTable(file, records(), [](long r) { return valueOf(r); });
    xb::macro::eval("LXUSE('" + file + "', '', 1, " + (exclusive ? ".T." : ".F.") + ")");
    xb::macro::eval("FLOCK()");
    xb::rdd::WorkArea& a = *AreaTable::global().currentArea();
    for (long r : updatedRecords()) {
      a.goTo(static_cast<uint32_t>(r));
      a.putValue(3, Item::string(valueOf(r, kValueLength + 20)));
    }
    auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    xb::macro::eval("DBCOMMIT()");
    state.PauseTiming();
    commitMs += msSince(start);
    start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    xb::macro::eval("LXMRDD_VARPACK()");
    state.PauseTiming();
    packMs += msSince(start);
    if (xb::macro::eval("RECCOUNT()").asInt() != records()) state.SkipWithError("wrong count");
    xb::macro::eval("LXUSE()");
    state.ResumeTiming();
  }
  state.counters["commit_ms"] = g_commitMs[exclusive ? "exclusive" : "shared"] =
      commitMs / static_cast<double>(state.iterations());
  state.counters["pack_ms"] = g_packMs[exclusive ? "exclusive" : "shared"] =
      packMs / static_cast<double>(state.iterations());
}
BENCHMARK_CAPTURE(BM_LxmrddCommitAndPack, shared, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_LxmrddCommitAndPack, exclusive, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite3: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

void BM_SqliteCommitAndVacuum(benchmark::State& state) {
  double commitMs = 0, vacuumMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir("lexmere-bench-var-pack-sqlite");
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() + "/big.db").c_str(), &db);
    exec(db, "CREATE TABLE t(key TEXT, flag TEXT, text TEXT)");
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, '', ?)", -1, &insert, nullptr);
    for (long r = 1; r <= records(); ++r) {
      std::string key = std::to_string(r), text = valueOf(r);
      sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    exec(db, "BEGIN");
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE t SET text = ? WHERE rowid = ?", -1, &update, nullptr);
    for (long r : updatedRecords()) {
      std::string text = valueOf(r, kValueLength + 20);
      sqlite3_bind_text(update, 1, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(update, 2, r);
      sqlite3_step(update);
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    auto start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    exec(db, "COMMIT");
    state.PauseTiming();
    commitMs += msSince(start);
    start = std::chrono::steady_clock::now();
    state.ResumeTiming();
    exec(db, "VACUUM");
    state.PauseTiming();
    vacuumMs += msSince(start);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.counters["commit_ms"] = g_commitMs["sqlite"] = commitMs / static_cast<double>(state.iterations());
  state.counters["vacuum_ms"] = g_packMs["sqlite"] = vacuumMs / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SqliteCommitAndVacuum)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::printf("%ld records, a third replaced (ours / sqlite3):\n", records());
  for (const auto& [name, ms] : g_packMs) {
    if (name == "sqlite" || !g_packMs.count("sqlite")) continue;
    std::printf("  %-10s DBCOMMIT / COMMIT %5.2f   LXMRDD_VARPACK / VACUUM %5.2f\n", name.c_str(),
                g_commitMs[name] / g_commitMs["sqlite"], ms / g_packMs["sqlite"]);
  }
  benchmark::Shutdown();
  return 0;
}
