// The table driver LXMRDD beside SQLite: 100,000 texts of 10 to 10,000
// bytes written into a V field (the heap beside the table) and read back
// in record order (and opened shared: each record's number, then its text;
// the numbers alone, shared and exclusive), and the same texts in a TEXT column of a SQLite
// table (one transaction, prepared statements) written and read in rowid
// order; then 100,000 jumps to random records, each reading the length of
// the record's text, beside the same lookups by rowid.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "db/db.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/item.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/rtl.h"

namespace {

// Both stores hold exactly kValues texts, and every read checks the total against Texts::bytes.
constexpr int kValues = 100000;
constexpr size_t kMinLen = 10;
constexpr size_t kMaxLen = 10000;

// The texts: slices of one random pool, lengths spread evenly over
// 10..10,000 bytes, the same for both stores.
struct Texts {
  // 40,000 random lowercase letters; every text is a view into this pool.
  std::string pool;
  std::vector<std::pair<size_t, size_t>> slices;  // offset, length
  // The sum of all slice lengths, checked by the read benchmarks and used for bytes processed.
  uint64_t bytes = 0;
  Texts() {
    // A fixed seed, so the same texts are produced on every run and for both stores.
    std::mt19937_64 rng(20240229);
    pool.resize(kMaxLen * 4);
    for (char& c : pool) c = static_cast<char>('a' + rng() % 26);
    std::uniform_int_distribution<size_t> len(kMinLen, kMaxLen);
    // The highest offset is 30,000, so even a 10,000-byte slice ends at most at 40,000, the pool's
    // end.
    std::uniform_int_distribution<size_t> off(0, pool.size() - kMaxLen);
    for (int i = 0; i < kValues; ++i) {
      size_t n = len(rng);
      slices.emplace_back(off(rng), n);
      bytes += n;
    }
  }
  // Returns a view, not a copy, which stays valid for as long as the static Texts exists.
  std::string_view at(int i) const { return std::string_view(pool).substr(slices[i].first, slices[i].second); }
};

const Texts& texts() {
  // Built once, on the first call, and shared by every benchmark.
  static const Texts t;
  return t;
}

// Removed at exit with the tables in it.
const std::string& benchDir() {
  // Static, so the folder lives until exit, after every benchmark has finished.
  static const ScratchDir dir("lexmere-bench-lxmrdd");
  return dir.path();
}

void setUpRuntime() {
  // The lambda runs only once, although each LXMRDD benchmark calls setUpRuntime.
  static const bool once = [] {
    xb::registerEvalFunctions();
    xb::registerRtl();
    xb::registerRdd();
    lexmere::db::registerDb();
    return true;
  }();
  (void)once;
}

// Valid only after createTable or useArea has made an area current.
xb::rdd::WorkArea& area() { return *xb::rdd::AreaTable::global().currentArea(); }

std::string tablePath() { return benchDir() + "/texts.dbf"; }

void writeTable() {
  using xb::rdd::FieldSpec;
  xb::rdd::AreaTable::global().closeAll();
  // Area 1 is selected so that createTable and area() refer to the same area.
  xb::rdd::AreaTable::global().select(1);
  if (!xb::rdd::createTable(tablePath(), {FieldSpec{"NUM", "N", 8, 0}, FieldSpec{"TEXT", "V", 6, 0}}, "LXMRDD",
                            false, ""))
    std::abort();
  for (int i = 0; i < kValues; ++i) {
    area().append(true);
    area().putValue(1, xb::Item::integer(i + 1));
    // Field 2 is the V field. Its text goes to the heap beside the table.
    area().putValue(2, xb::Item::string(texts().at(i)));
  }
  // Closed so the read benchmarks reopen the file from disk.
  xb::rdd::AreaTable::global().closeAll();
}

void BM_LxmrddWrite(benchmark::State& state) {
  setUpRuntime();
  // Each iteration times the whole write: create, 100,000 appends and close.
  for (auto _ : state) writeTable();
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts().bytes));
}

void BM_LxmrddRead(benchmark::State& state) {
  setUpRuntime();
  // Written once before the loop, so the timing covers only open, read and close.
  writeTable();
  for (auto _ : state) {
    // The fifth argument is the shared flag, as walk shows; false opens the table exclusively.
    if (!xb::rdd::useArea(false, "LXMRDD", tablePath(), "", false, true)) std::abort();
    uint64_t total = 0;
    for (uint32_t r = 1; r <= static_cast<uint32_t>(kValues); ++r) {
      area().goTo(r);
      total += area().getValue(2).strLen();
    }
    // Aborts if any text came back with a different length.
    if (total != texts().bytes) std::abort();
    xb::rdd::AreaTable::global().closeAll();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts().bytes));
}

// The table opened shared (as the program's views open it) or
// exclusively, walked as the browse grid walks it: each record's number,
// then (unless `numbersOnly`) the length of its text.
void walk(benchmark::State& state, bool shared, bool numbersOnly) {
  setUpRuntime();
  writeTable();
  for (auto _ : state) {
    if (!xb::rdd::useArea(false, "LXMRDD", tablePath(), "", shared, true)) std::abort();
    uint64_t total = 0, numbers = 0;
    // Visits the records with skip rather than goTo, as the grid walk does.
    for (area().goTop(); !area().eof(); area().skip(1)) {
      numbers += static_cast<uint64_t>(area().getValue(1).asInt());
      if (!numbersOnly) total += area().getValue(2).strLen();
    }
    // The numbers 1 to 100,000 sum to 5,000,050,000, more than 32 bits can hold, hence uint64_t. A
    // match shows every record was visited once.
    if ((!numbersOnly && total != texts().bytes) || numbers != uint64_t{kValues} * (kValues + 1) / 2)
      std::abort();
    xb::rdd::AreaTable::global().closeAll();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
}

void BM_LxmrddSharedRead(benchmark::State& state) { walk(state, true, false); }
void BM_LxmrddSharedNumbers(benchmark::State& state) { walk(state, true, true); }
void BM_LxmrddExclusiveNumbers(benchmark::State& state) { walk(state, false, true); }

// The records the seeks go to, the same for both stores.
const std::vector<int>& seekTargets() {
  static const std::vector<int> targets = [] {
    std::mt19937 rng(7);
    std::vector<int> t;
    // Targets lie in 1 to kValues and may repeat.
    for (int i = 0; i < kValues; ++i) t.push_back(static_cast<int>(rng() % kValues) + 1);
    return t;
  }();
  return targets;
}

void BM_LxmrddSeek(benchmark::State& state) {
  setUpRuntime();
  writeTable();
  // Opened once outside the loop, so only the jumps and reads are timed.
  if (!xb::rdd::useArea(false, "LXMRDD", tablePath(), "", false, true)) std::abort();
  for (auto _ : state) {
    uint64_t total = 0;
    for (int r : seekTargets()) {
      area().goTo(static_cast<uint32_t>(r));
      total += area().getValue(2).strLen();
    }
    benchmark::DoNotOptimize(total);
  }
  xb::rdd::AreaTable::global().closeAll();
  state.SetItemsProcessed(state.iterations() * kValues);
}

std::string sqlitePath() { return benchDir() + "/texts.sqlite"; }

void check(int rc, sqlite3* db) {
  // OK, DONE and ROW all count as success. Any other code prints SQLite's message and aborts.
  if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
    std::abort();
  }
}

void writeSqlite() {
  // Without this, a second iteration's CREATE TABLE would fail on the existing table, and check
  // would abort.
  std::filesystem::remove(sqlitePath());
  sqlite3* db = nullptr;
  check(sqlite3_open(sqlitePath().c_str(), &db), db);
  // num INTEGER PRIMARY KEY is the rowid, so ORDER BY num and WHERE num = ? go by rowid.
  check(sqlite3_exec(db, "CREATE TABLE texts(num INTEGER PRIMARY KEY, text TEXT)", nullptr, nullptr, nullptr), db);
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
  sqlite3_stmt* ins = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO texts(num, text) VALUES(?, ?)", -1, &ins, nullptr), db);
  for (int i = 0; i < kValues; ++i) {
    std::string_view t = texts().at(i);
    sqlite3_bind_int(ins, 1, i + 1);
    // SQLITE_STATIC is used because the view points into the static pool, which outlives the
    // statement.
    sqlite3_bind_text(ins, 2, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
    check(sqlite3_step(ins), db);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
  sqlite3_close(db);
}

void BM_SqliteWrite(benchmark::State& state) {
  for (auto _ : state) writeSqlite();
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts().bytes));
}

void BM_SqliteRead(benchmark::State& state) {
  // Written once; each iteration then opens the file read-only, reads every row and closes.
  writeSqlite();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
    sqlite3_stmt* sel = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT text FROM texts ORDER BY num", -1, &sel, nullptr), db);
    uint64_t total = 0;
    while (sqlite3_step(sel) == SQLITE_ROW) {
      // Each text is copied out before its length is added.
      std::string v(reinterpret_cast<const char*>(sqlite3_column_text(sel, 0)),
                    static_cast<size_t>(sqlite3_column_bytes(sel, 0)));
      total += v.size();
    }
    sqlite3_finalize(sel);
    sqlite3_close(db);
    if (total != texts().bytes) std::abort();
  }
  state.SetItemsProcessed(state.iterations() * kValues);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * texts().bytes));
}

void BM_SqliteSeek(benchmark::State& state) {
  writeSqlite();
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(sqlitePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db);
  sqlite3_stmt* sel = nullptr;
  // SQLite computes the length itself, so the text is not returned to the caller.
  check(sqlite3_prepare_v2(db, "SELECT length(text) FROM texts WHERE num = ?", -1, &sel, nullptr), db);
  for (auto _ : state) {
    uint64_t total = 0;
    for (int r : seekTargets()) {
      sqlite3_bind_int(sel, 1, r);
      // A target with no row adds nothing.
      if (sqlite3_step(sel) == SQLITE_ROW) total += static_cast<uint64_t>(sqlite3_column_int(sel, 0));
      sqlite3_reset(sel);
    }
    benchmark::DoNotOptimize(total);
  }
  sqlite3_finalize(sel);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kValues);
}

// Each read and seek benchmark writes its own store first, so none depends on an earlier
// benchmark's files.
BENCHMARK(BM_LxmrddWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LxmrddRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LxmrddSharedRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LxmrddSharedNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LxmrddExclusiveNumbers)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LxmrddSeek)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SqliteSeek)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Compares the shared walk of numbers with the exclusive one. Example: 105 ms against 100 ms
  // prints 1.05.
  reporter.printRatio("walk of the numbers, shared / exclusive (goal 1.05 or less)", "BM_LxmrddSharedNumbers",
                      "BM_LxmrddExclusiveNumbers");
  benchmark::Shutdown();
  return 0;
}
