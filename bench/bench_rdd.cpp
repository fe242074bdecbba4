// The table drivers beside SQLite doing the same work on one generated
// table of 1,000,000 records (C 20, N 10.2, D, L): append every record,
// scan them all with a filter, build an index on the C field, and 100,000
// random seeks. Each figure is printed as a ratio to SQLite's at the end
// (below 1: faster than SQLite), and the scan of the table opened shared as
// a ratio to the same scan opened exclusive.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "random_words.h"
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
using xb::rdd::WorkArea;

// Rows appended per run; seek keys are drawn from these same rows.
constexpr int kRecords = 1'000'000;
constexpr int kSeeks = 100'000;

// Set in main before any benchmark runs; table() and dbFile() build their paths from it.
std::string g_dir;

std::string table() { return g_dir + "/bench.dbf"; }
std::string dbFile() { return g_dir + "/bench.sqlite"; }

// The generated records, made once before the timings.
struct Row {
  // A 20-character text made by RandomWords, stored in the C field.
  std::string c;
  // Ranges from 0 to 99,999.99.
  double n;
  long d;
  bool l;
};
// Filled once in main before any timing, so both drivers write exactly the same values.
std::vector<Row> g_rows;

void generateRows() {
  RandomWords random;
  // The vector is sized once and then filled in place, so rows are never reallocated while being
  // generated.
  g_rows.resize(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    Row& r = g_rows[static_cast<size_t>(i)];
    random.fill(r.c, 20);
    // The multiplication is done in long because i × 7919 reaches about 7.9e9, beyond int. For
    // example, i = 1000 gives 7,919,000 / 100 = 79,190.00, which passes the scan's N > 50000 test.
    r.n = static_cast<double>((static_cast<long>(i) * 7919) % 10000000) / 100.0;
    r.d = 2450000 + i % 20000;
    // Even rows are true, so about half the rows pass the L part of the filter.
    r.l = i % 2 == 0;
  }
}

const Row& row(int i) { return g_rows[static_cast<size_t>(i)]; }

// Dereferences the current area without a check, so a table must already be open when this is
// called.
WorkArea& area() { return *AreaTable::global().currentArea(); }

// closeAll first means the bench table is the only open area, opened shared or exclusive as asked.
void openTable(bool shared = false) {
  AreaTable::global().closeAll();
  xb::rdd::useArea(false, "DBFNTX", table(), "", shared, false);
}

// Turning synchronous writing off applies to every SQLite benchmark, since each one opens the
// database through this function.
sqlite3* openDb() {
  sqlite3* db = nullptr;
  sqlite3_open(dbFile().c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  return db;
}

// ---------------------------------------------------------------- append --

void BM_Append_Rdd(benchmark::State& st) {
  // Each iteration recreates and refills the whole table, so one iteration measures a complete
  // load of 1,000,000 rows.
  for (auto _ : st) {
    AreaTable::global().closeAll();
    // The area() call that follows takes the current area to be this newly created table.
    xb::rdd::createTable(table(), {{"C", "C", 20, 0}, {"N", "N", 10, 2}, {"D", "D", 8, 0}, {"L", "L", 1, 0}},
                         "DBFNTX", false, "");
    WorkArea& a = area();
    for (int i = 0; i < kRecords; ++i) {
      const Row& r = row(i);
      a.append(true);
      a.putValue(1, Item::string(r.c));
      a.putValue(2, Item::number(r.n, 10, 2));
      a.putValue(3, Item::date(r.d));
      a.putValue(4, Item::logical(r.l));
    }
    // Closing happens inside the timed loop, so any writing done on close counts in the append
    // time.
    AreaTable::global().closeAll();
  }
}

void BM_Append_Sqlite(benchmark::State& st) {
  for (auto _ : st) {
    // Removing the old file lets CREATE TABLE start on an empty database.
    std::filesystem::remove(dbFile());
    sqlite3* db = openDb();
    sqlite3_exec(db, "CREATE TABLE t (c TEXT, n REAL, d INTEGER, l INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      const Row& r = row(i);
      sqlite3_bind_text(ins, 1, r.c.data(), static_cast<int>(r.c.size()), SQLITE_TRANSIENT);
      sqlite3_bind_double(ins, 2, r.n);
      sqlite3_bind_int64(ins, 3, r.d);
      sqlite3_bind_int(ins, 4, r.l);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
}

// ------------------------------------------------------------------ scan --
// Every record whose N is above 50000 and whose L is true, its C read.

void scan(benchmark::State& st, bool shared) {
  // Opening the table and setting the filter are untimed. The filter is given both as a compiled
  // block and as its source text.
  openTable(shared);
  WorkArea& a = area();
  a.setFilter(Item::block(xb::macro::compile("N > 50000 .AND. L")), "N > 50000 .AND. L");
  long found = 0;
  for (auto _ : st) {
    // found is reset on every pass, so the counter reports a single scan rather than the sum of
    // three.
    found = 0;
    for (a.goTop(); !a.eof(); a.skip(1)) {
      // Reading C on every visible record makes each pass fetch the field, as the SQLite query
      // does with its column.
      benchmark::DoNotOptimize(a.getValue(1));
      ++found;
    }
  }
  st.counters["found"] = static_cast<double>(found);
  AreaTable::global().closeAll();
}

// Opened exclusive; main compares the shared scan against this one.
void BM_Scan_Rdd(benchmark::State& st) { scan(st, false); }
// As the program's own commands open tables.
void BM_SharedScan_Rdd(benchmark::State& st) { scan(st, true); }

// Queries table t left in the file by BM_Append_Sqlite, which runs earlier because of the
// registration order.
void BM_Scan_Sqlite(benchmark::State& st) {
  sqlite3* db = openDb();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT c FROM t WHERE n > 50000 AND l", -1, &q, nullptr);
  long found = 0;
  for (auto _ : st) {
    found = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_text(q, 0));
      ++found;
    }
    // Reset rewinds the prepared query so the next pass scans from the first row.
    sqlite3_reset(q);
  }
  st.counters["found"] = static_cast<double>(found);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// ----------------------------------------------------------------- index --

void BM_Index_Rdd(benchmark::State& st) {
  openTable();
  for (auto _ : st) {
    // Every iteration rebuilds the same bench.ntx file over the C field. BM_Seek_Rdd later opens
    // the file left by this benchmark.
    xb::rdd::OrderCreateInfo oc;
    oc.bag = g_dir + "/bench.ntx";
    oc.keyText = "C";
    area().orderCreate(oc);
  }
  AreaTable::global().closeAll();
}

void BM_Index_Sqlite(benchmark::State& st) {
  sqlite3* db = openDb();
  for (auto _ : st) {
    st.PauseTiming();
    // The index is dropped untimed, so each timed CREATE INDEX builds on a table without one; the
    // last iteration leaves index tc in place for BM_Seek_Sqlite.
    sqlite3_exec(db, "DROP INDEX IF EXISTS tc", nullptr, nullptr, nullptr);
    st.ResumeTiming();
    sqlite3_exec(db, "CREATE INDEX tc ON t (c)", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
}

// ------------------------------------------------------------------ seek --
// 100,000 keys of existing records, each sought and its N read.

std::vector<std::string> seekKeys() {
  std::vector<std::string> keys;
  // The fixed seed gives both drivers the same 100,000 keys. Each key is the C of an existing row,
  // so every seek should hit, even when the same key is drawn more than once.
  std::mt19937 rng(7);
  for (int i = 0; i < kSeeks; ++i) keys.push_back(row(static_cast<int>(rng() % kRecords)).c);
  return keys;
}

void BM_Seek_Rdd(benchmark::State& st) {
  openTable();
  // Attaches the index built by BM_Index_Rdd, so seeks follow the C order.
  area().orderListAdd(g_dir + "/bench.ntx", "");
  std::vector<std::string> keys = seekKeys();
  long hits = 0;
  for (auto _ : st) {
    hits = 0;
    for (const std::string& k : keys) {
      area().seek(false, Item::string(k), false);
      if (area().found()) ++hits;
      // N is read after every seek, whether or not the key was found.
      benchmark::DoNotOptimize(area().getValue(2));
    }
  }
  st.counters["hits"] = static_cast<double>(hits);
  AreaTable::global().closeAll();
}

void BM_Seek_Sqlite(benchmark::State& st) {
  sqlite3* db = openDb();
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT n FROM t WHERE c = ?", -1, &q, nullptr);
  std::vector<std::string> keys = seekKeys();
  long hits = 0;
  for (auto _ : st) {
    hits = 0;
    for (const std::string& k : keys) {
      // SQLITE_STATIC is enough here because k lives until after the step and reset.
      sqlite3_bind_text(q, 1, k.data(), static_cast<int>(k.size()), SQLITE_STATIC);
      if (sqlite3_step(q) == SQLITE_ROW) {
        ++hits;
        benchmark::DoNotOptimize(sqlite3_column_double(q, 0));
      }
      sqlite3_reset(q);
    }
  }
  st.counters["hits"] = static_cast<double>(hits);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

// Benchmarks run in the order they are registered here. The appends create the tables and the
// index builds create the indexes that the later scans and seeks read, so reordering these lines
// breaks those later runs.
BENCHMARK(BM_Append_Rdd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Append_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Scan_Rdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Scan_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SharedScan_Rdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Index_Rdd)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Index_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Seek_Rdd)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  ScratchDir scratch("lexmere-bench-rdd");
  g_dir = scratch.path();
  xb::registerEvalFunctions();
  xb::registerRtl();
  xb::registerRdd();
  generateRows();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatio to SQLite (time of the table drivers / time of SQLite; below 1 is faster):\n");
  for (const char* work : {"Append", "Scan", "Index", "Seek"}) {
    // A ratio line is printed only when both times are positive, so a benchmark that is filtered
    // out or fails gives no line for that work.
    const double a = reporter.time(std::string("BM_") + work + "_Rdd");
    const double b = reporter.time(std::string("BM_") + work + "_Sqlite");
    if (a > 0 && b > 0) std::printf("  %-7s %6.2f\n", work, a / b);
  }
  // A ratio above 1 means the shared scan is slower than the exclusive one.
  reporter.printRatio("Scan of the table opened shared / opened exclusive", "BM_SharedScan_Rdd", "BM_Scan_Rdd");
  AreaTable::global().closeAll();
  return 0;
}
