// PACK(.T.) of a table of 1,000,000 records, every fifth deleted, whose
// variable field fills a 200 MB heap, beside sqlite3 deleting the same
// rows from a table of the same data and vacuuming, in one run. The size
// can be lowered with LEXMERE_BENCH_PACK_RECORDS for a quick look.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "dbwin/table_pack.h"
#include "ratio_reporter.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/driver.h"
#include "bench_size.h"
#include "scratch_dir.h"
#include "shell/cfg_slots.h"
#include "var_table_writer.h"

namespace lexmere {
// Called once, from setUp, before any table is opened.
void registerCoreModules();
}

namespace {

// Each record's text is 200 bytes, so 1,000,000 records × 200 bytes give the 200 MB heap.
constexpr size_t kValueLength = 200;

// The environment is read on the first call only, so the pack run, the SQLite run, the count check
// and the printed line all use one record count.
long records() {
  static const long n = sizeFromEnvironment("LEXMERE_BENCH_PACK_RECORDS", 1000000L);
  return n;
}

// Among records 1..N, exactly N / 5 (integer division) are deleted. For example, N = 12 deletes
// records 5 and 10, which is 2 = 12 / 5. The count check after PACK relies on this.
bool deletedRecord(long r) { return r % 5 == 0; }

// The same pseudo-random text for a record in both stores.
std::string valueOf(long r) {
  // The fixed seed 7 makes the pool identical on every run. Words are appended until it reaches at
  // least 1 << 20 = 1,048,576 bytes.
  static const std::string pool = [] {
    std::mt19937 rng(7);
    std::string p;
    const char* words[] = {"water ", "stone ", "river ", "mountain ", "bird ", "tree ", "fire ", "night "};
    while (p.size() < (1 << 20)) p += words[rng() % 8];
    return p;
  }();
  // The multiplicative hash scatters start offsets across the pool. Taking the modulus of size
  // minus 200 keeps at + 200 within the pool, so substr always returns a full 200 bytes.
  size_t at = (static_cast<size_t>(r) * 2654435761u) % (pool.size() - kValueLength);
  return pool.substr(at, kValueLength);
}

// The static flag makes module registration, driver choice and the CFG array happen once per
// process, even if the benchmark function is entered again.
void setUp() {
  static bool once = false;
  if (once) return;
  once = true;
  lexmere::registerCoreModules();
  xb::rdd::setDefaultDriver("LXMRDD");
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(static_cast<size_t>(lexmere::shell::kCfgSlots));
}

void BM_PackTableAndHeap(benchmark::State& state) {
  setUp();
  xb::ConsoleHost quiet;
  xb::HostScope scope(quiet);
  for (auto _ : state) {
    // Writing and opening the table are left out of the time, so only pack_table is measured.
    state.PauseTiming();
    ScratchDir dir("lexmere-bench-pack");
    std::string file = dir.path() + "/big.dbf";
    writeVarTable(file, records(), valueOf, deletedRecord);
    xb::macro::eval("LXUSE('" + file + "', 1)");
    state.ResumeTiming();
    // A failed PACK marks the run as an error, but the count is still checked and the table is
    // still closed.
    if (!lexmere::dbwin::pack_table(true, false)) state.SkipWithError("PACK failed");
    state.PauseTiming();
    // After PACK, N - N/5 records should remain; for example, 1,000,000 leaves 800,000.
    if (xb::macro::eval("RECCOUNT()").asInt() != records() - records() / 5) state.SkipWithError("wrong count");
    xb::macro::eval("LXUSE()");
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PackTableAndHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

// A failing statement is reported on stderr but does not stop the run. sqlite3_free does nothing
// on a null pointer.
void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite3: %s\n", error ? error : "?");
    sqlite3_free(error);
  }
}

// Building the database is untimed, and so is closing it; only DELETE and VACUUM are measured.
void BM_SqliteDeleteAndVacuum(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    ScratchDir dir("lexmere-bench-pack-sqlite");
    sqlite3* db = nullptr;
    sqlite3_open((dir.path() + "/big.db").c_str(), &db);
    exec(db, "CREATE TABLE t(key TEXT, flag TEXT, text TEXT, deleted INTEGER)");
    // A single transaction around all the inserts keeps the load from committing once per row.
    exec(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?, '', ?, ?)", -1, &insert, nullptr);
    for (long r = 1; r <= records(); ++r) {
      std::string key = std::to_string(r), text = valueOf(r);
      // SQLITE_TRANSIENT makes SQLite copy the bytes, because key and text are destroyed at the
      // end of each pass of the loop.
      sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, text.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, deletedRecord(r) ? 1 : 0);
      sqlite3_step(insert);
      // Resetting lets the same prepared INSERT run again with the next row's bindings.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    exec(db, "COMMIT");
    state.ResumeTiming();
    exec(db, "DELETE FROM t WHERE deleted = 1");
    exec(db, "VACUUM");
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqliteDeleteAndVacuum)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = reporter.times["BM_PackTableAndHeap/iterations:1"];
  double sqlite = reporter.times["BM_SqliteDeleteAndVacuum/iterations:1"];
  if (ours > 0 && sqlite > 0)
    std::printf("%ld records: PACK / sqlite3: %.2f (goal: within 2)\n", records(), ours / sqlite);
  // Releases Google Benchmark's state before exit; the other mains return without this call.
  benchmark::Shutdown();
  return 0;
}
