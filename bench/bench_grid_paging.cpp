// Paging a 50-row, 12-column browse grid through an indexed, filtered
// table (table access only: the rows' records and every cell's display
// value), beside SQLite fetching the same pages by index with the same
// filter, in one run. The ratio is printed at the end.
//
// LEXMERE_BENCH_RECORDS sets the table size (default 200,000).
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbwin/browse_grid.h"
#include "dbwin/dbwin.h"
#include "dbwin/work_area_table.h"
#include "ratio_reporter.h"
#include "runtime/core/macro.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "scratch_dir.h"
#include "shell/cfg_slots.h"

namespace lexmere {
// main calls this first, before it declares CFG, picks the driver and runs makeData's macro
// expressions.
void registerCoreModules();
}

namespace {

// kColumns counts KEY and FLAG plus F3 to F12, so both stores have 12 data fields; the SQLite
// query's LIMIT 51 is kRows plus one.
constexpr int kRows = 50, kColumns = 12, kPages = 100;
// main may replace this from LEXMERE_BENCH_RECORDS, with a floor of 1000.
long g_records = 200000;
// Set by makeData, which main runs before any benchmark; both benchmarks open these paths.
std::string g_table, g_sqlite;

// The key of a record: not in record order, so that the index matters.
std::string keyOf(long i) {
  char buf[16];
  // Since 7919 does not divide 1000003, keys stay distinct for up to 1,000,003 records. Example: i
  // = 1 gives "K000007919", and i = 127 gives 1,005,713 % 1,000,003 = 5710, so "K000005710" sorts
  // before it. Every key is 10 characters and fits both the C 10 field and buf.
  std::snprintf(buf, sizeof buf, "K%09ld", (i * 7919L) % 1000003L);
  return buf;
}

void makeData(const std::string& dir) {
  using xb::macro::eval;
  g_table = dir + "/paging.dbf";
  // Fields are separated by ":", each as name, type and length; F3 to F12 are C 12.
  std::string structure = "KEY,C,10:FLAG,N,1";
  for (int c = 3; c <= kColumns; ++c) structure += ":F" + std::to_string(c) + ",C,12";
  eval("LXDBCREATE('" + g_table + "', '" + structure + "')");
  eval("LXUSE('" + g_table + "', '', 1, .T.)");
  // Taken after LXUSE makes the new table current; putValue's field numbers follow the order in
  // the structure string.
  auto& area = *xb::rdd::AreaTable::global().currentArea();
  for (long i = 1; i <= g_records; ++i) {
    eval("DBAPPEND()");
    area.putValue(1, xb::Item::string(keyOf(i)));
    // Every third record gets FLAG 0 (3, 6, 9, ...), so the FLAG = 1 filter keeps two records in
    // three.
    area.putValue(2, xb::Item::integer(i % 3 == 0 ? 0 : 1));
    // Example: i = 1000, c = 3 gives "w23c3"; the longest value, "w976c12", still fits the
    // 12-character field.
    for (int c = 3; c <= kColumns; ++c) area.putValue(c, xb::Item::string("w" + std::to_string(i % 977) + "c" + std::to_string(c)));
  }
  // The index file is named dir + "/paging", the same base that BM_GridPaging_Lexmere passes to
  // set_index.
  eval("INDEX('" + dir + "/paging', 'KEY')");
  eval("LXUSE()");

  g_sqlite = dir + "/paging.sqlite";
  sqlite3* db = nullptr;
  sqlite3_open(g_sqlite.c_str(), &db);
  // rec is the rowid and receives the DBF record number, so SELECT * returns rec at column 0 and
  // key, flag, f3 to f12 at columns 1 to 12.
  std::string create = "CREATE TABLE t(rec INTEGER PRIMARY KEY, key TEXT, flag INTEGER";
  for (int c = 3; c <= kColumns; ++c) create += ", f" + std::to_string(c) + " TEXT";
  sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
  // All the inserts run in one transaction, which is committed below.
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  std::string insert = "INSERT INTO t VALUES(?, ?, ?";
  for (int c = 3; c <= kColumns; ++c) insert += ", ?";
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, (insert + ")").c_str(), -1, &st, nullptr);
  for (long i = 1; i <= g_records; ++i) {
    sqlite3_bind_int64(st, 1, i);
    std::string k = keyOf(i);
    // SQLITE_TRANSIENT is needed because k is destroyed at the end of each pass.
    sqlite3_bind_text(st, 2, k.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, i % 3 == 0 ? 0 : 1);
    for (int c = 3; c <= kColumns; ++c) {
      std::string v = "w" + std::to_string(i % 977) + "c" + std::to_string(c);
      // Parameter c + 1 is used because parameters 1 to 3 hold rec, key and flag.
      sqlite3_bind_text(st, c + 1, v.c_str(), -1, SQLITE_TRANSIENT);
    }
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  // The index is built after the load, as the DBF index is.
  sqlite3_exec(db, "CREATE INDEX t_key ON t(key)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_GridPaging_Lexmere(benchmark::State& state) {
  auto table = lexmere::dbwin::db_table_open(g_table, false, 1, std::nullopt, false);
  // Removes ".dbf" (four characters) to get the base name that INDEX was given.
  table->set_index(g_table.substr(0, g_table.size() - 4));
  table->set_filter("FLAG = 1");
  lexmere::dbwin::BrowseGrid g;
  // The height is the header plus kRows times 18, less 4; visible_rows, read below as the per-page
  // row bound, comes from the grid sized this way.
  g.client_height = g.header_height + kRows * 18 - 4;
  g.client_width = 2000;
  lexmere::dbwin::grid_init(g, *table, nullptr);
  lexmere::dbwin::grid_build_columns(g, false);
  size_t bytes = 0;
  for (auto _ : state) {
    // Each iteration starts again at the top of the filtered index order, and current_record is
    // set before grid_fill_rows reads it.
    table->go_top();
    table->current_record = table->rec_no();
    lexmere::dbwin::grid_fill_rows(g, table->current_record);
    for (int page = 0; page < kPages; ++page) {
      // Makes the table's area current again before each page's go_to and field reads.
      table->select_area();
      for (int r = 1; r <= g.visible_rows; ++r) {
        long rec = lexmere::dbwin::grid_row_record(g, r);
        // Zero means the grid has no record for this row, so the page stops there.
        if (!rec) break;
        table->go_to(rec);
        // Adds each field's display text length; bytes only exists so the reads cannot be
        // optimised away.
        for (int f = 1; f <= kColumns; ++f) bytes += table->field_get_short(f).strLen();
      }
      lexmere::dbwin::grid_scroll_rows(g, 4);
    }
  }
  benchmark::DoNotOptimize(bytes);
  table->close_table(false);
}
// Iterations(3) adds "/iterations:3" to the name that main looks up.
BENCHMARK(BM_GridPaging_Lexmere)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GridPaging_Sqlite(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(g_sqlite.c_str(), &db);
  sqlite3_stmt* st = nullptr;
  // This is keyset paging. Each page asks for keys after the 50th key of the previous page. The
  // first page binds "", which every "K..." key exceeds.
  sqlite3_prepare_v2(db, "SELECT * FROM t WHERE flag = 1 AND key > ? ORDER BY key LIMIT 51", -1, &st, nullptr);
  size_t bytes = 0;
  for (auto _ : state) {
    std::string last;
    for (int page = 0; page < kPages; ++page) {
      sqlite3_bind_text(st, 1, last.c_str(), -1, SQLITE_TRANSIENT);
      int n = 0;
      while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 1; c <= kColumns; ++c) bytes += size_t(sqlite3_column_bytes(st, c));
        // Column 1 is key, and only the kRows-th row sets the next page's start.
        if (++n == kRows) last = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      }
      // Reset so the next page can rebind and run again.
      sqlite3_reset(st);
    }
  }
  benchmark::DoNotOptimize(bytes);
  sqlite3_finalize(st);
  sqlite3_close(db);
}
BENCHMARK(BM_GridPaging_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // A missing or non-numeric value gives 0 from atol, which is raised to 1000.
  if (const char* n = std::getenv("LEXMERE_BENCH_RECORDS")) g_records = std::max(1000L, std::atol(n));
  ScratchDir dir("lexmere-bench-grid");
  lexmere::registerCoreModules();
  // CFG must exist as an array of kCfgSlots before cfg_set writes a slot.
  xb::memvar::declarePublic("CFG")->value = xb::Item::array(size_t(lexmere::shell::kCfgSlots));
  lexmere::shell::cfg_set(lexmere::shell::CFG_LOGPATH, xb::Item::string(dir.path() + "/"));
  // Set before makeData, so the table it creates uses LXMRDD.
  xb::rdd::setDefaultDriver("LXMRDD");
  makeData(dir.path());
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // A benchmark that did not run leaves 0, and the ratio is then skipped. Example: 120 ms against
  // 80 ms prints 1.50.
  double ours = reporter.times["BM_GridPaging_Lexmere/iterations:3"];
  double sqlite = reporter.times["BM_GridPaging_Sqlite/iterations:3"];
  if (ours > 0 && sqlite > 0)
    std::printf("%ld records: grid paging / SQLite: %.2f (goal: within 2)\n", g_records, ours / sqlite);
  xb::rdd::AreaTable::global().closeAll();
  return 0;
}
