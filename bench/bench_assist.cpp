// REPLACE ALL with a condition over a table of 1,000,000 records with a V
// field (WORD C 20, NUM N 10, MEAN V), beside the same UPDATE in SQLite on
// a table of the same rows: every record whose NUM ends in 3 and whose
// MEAN is longer than 5 bytes gets its MEAN in upper case (100,000
// records). LEXMERE_BENCH_ASSIST_RECORDS sets another record count. The condition and the value go through the condition language
// (MEAN becomes LXFIELDGET(3)), each write through LXREPLACE under a record
// lock of the shared table. Then REPLACE ALL without a condition changes
// every record's value, beside UPDATE without WHERE: NUM (a number in the
// record) and MEAN (a value in the heap), whose case flips at each pass.
// The ratios to SQLite are printed at the end (below 1: faster than
// SQLite). Last, SORT of the table onto itself by an index built just
// before (not timed), by WORD and by falling NUM in turn, so that every
// sort moves the records.
#include <benchmark/benchmark.h>

#include "bench_size.h"
#include "ratio_reporter.h"
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "db/db.h"
#include "runtime/core/evalfuncs.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/driver.h"
#include "runtime/rdd/rdd.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/rtl.h"
#include "shell/shell_functions.h"
#include "text/text_functions.h"

namespace {

using xb::Item;
using xb::rdd::AreaTable;

const int kRecords = static_cast<int>(sizeFromEnvironment("LEXMERE_BENCH_ASSIST_RECORDS", 1000000L));

std::string g_dir;

std::string table() { return g_dir + "/words.dbf"; }
std::string dbFile() { return g_dir + "/words.sqlite"; }

std::string meaning(int i) { return "meaning of word " + std::to_string(i); }
std::string word(int i) { return "w" + std::to_string(i); }

Item call(const char* name, std::initializer_list<Item> args) {
  return xb::callByName(name, std::span<const Item>(args.begin(), args.size()));
}

void makeTables() {
  call("LXDBCREATE", {xb::str(table()), xb::str("WORD,C,20:NUM,N,10:MEAN,V,6:")});
  xb::rdd::useArea(false, "", table(), "", false, false);
  xb::rdd::WorkArea& w = *AreaTable::global().currentArea();
  for (int i = 0; i < kRecords; ++i) {
    w.append(true);
    w.putValue(1, xb::str(word(i)));
    w.putValue(2, xb::num(i));
    w.putValue(3, xb::str(meaning(i)));
  }
  AreaTable::global().closeAll();

  sqlite3* db = nullptr;
  sqlite3_open(dbFile().c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE t (word TEXT, num INTEGER, mean TEXT)", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?, ?)", -1, &ins, nullptr);
  for (int i = 0; i < kRecords; ++i) {
    std::string w = word(i), m = meaning(i);
    sqlite3_bind_text(ins, 1, w.data(), static_cast<int>(w.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 2, i);
    sqlite3_bind_text(ins, 3, m.data(), static_cast<int>(m.size()), SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

void BM_Replace_Lexmere(benchmark::State& st) {
  xb::ScriptedHost quiet;  // REPLACE shows its field list in a box
  xb::HostScope scope(quiet);
  for (auto _ : st) {
    st.PauseTiming();
    AreaTable::global().closeAll();
    call("LXUSE", {xb::str(table())});
    st.ResumeTiming();
    call("REPLACE", {xb::str("MEAN"), xb::str("ALL"), xb::str("NUM % 10 = 3 .AND. LEN(MEAN) > 5"), xb::lgc(false),
                     xb::str("UPPER(MEAN)")});
  }
  st.counters["replaced"] = static_cast<double>(
      call("COUNT", {xb::str("LEFT(MEAN, 7) == 'MEANING'")}).asInt());
  AreaTable::global().closeAll();
}

void BM_Replace_Sqlite(benchmark::State& st) {
  sqlite3* db = nullptr;
  sqlite3_open(dbFile().c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  for (auto _ : st)
    sqlite3_exec(db, "UPDATE t SET mean = upper(mean) WHERE num % 10 = 3 AND length(mean) > 5", nullptr, nullptr,
                 nullptr);
  st.counters["replaced"] = static_cast<double>(sqlite3_changes(db));
  sqlite3_close(db);
}

// REPLACE ALL of one field with a value that differs from the one held,
// on every record.
void replaceEvery(benchmark::State& st, const char* field, const char* value) {
  xb::ScriptedHost quiet;
  xb::HostScope scope(quiet);
  for (auto _ : st) {
    st.PauseTiming();
    AreaTable::global().closeAll();
    call("LXUSE", {xb::str(table())});
    st.ResumeTiming();
    call("REPLACE", {xb::str(field), xb::str("ALL"), xb::str(""), xb::lgc(false), xb::str(value)});
  }
  AreaTable::global().closeAll();
}

void updateEvery(benchmark::State& st, const char* sql) {
  sqlite3* db = nullptr;
  sqlite3_open(dbFile().c_str(), &db);
  sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
  for (auto _ : st) sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  st.counters["replaced"] = static_cast<double>(sqlite3_changes(db));
  sqlite3_close(db);
}

void BM_ReplaceEveryNumber_Lexmere(benchmark::State& st) { replaceEvery(st, "NUM", "NUM + 1"); }
void BM_ReplaceEveryNumber_Sqlite(benchmark::State& st) { updateEvery(st, "UPDATE t SET num = num + 1"); }
void BM_ReplaceEveryHeapValue_Lexmere(benchmark::State& st) {
  replaceEvery(st, "MEAN", "IIF(LEFT(MEAN, 1) == 'm', UPPER(MEAN), LOWER(MEAN))");
}
void BM_ReplaceEveryHeapValue_Sqlite(benchmark::State& st) {
  updateEvery(st, "UPDATE t SET mean = CASE WHEN substr(mean, 1, 1) = 'm' THEN upper(mean) ELSE lower(mean) END");
}

void BM_SortOntoItself_Lexmere(benchmark::State& st) {
  xb::ScriptedHost quiet;
  xb::HostScope scope(quiet);
  const std::string index = g_dir + "/words.ntx";
  bool byWord = true;
  for (auto _ : st) {
    st.PauseTiming();
    AreaTable::global().closeAll();
    call("LXUSE", {xb::str(table())});
    call("INDEX", {xb::str(index), xb::str(byWord ? "WORD" : "-NUM")});
    byWord = !byWord;
    st.ResumeTiming();
    if (call("SORT", {xb::str("words"), xb::lgc(false)}).asString().empty()) st.SkipWithError("the sort failed");
  }
  AreaTable::global().closeAll();
}

BENCHMARK(BM_Replace_Lexmere)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Replace_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReplaceEveryNumber_Lexmere)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReplaceEveryNumber_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReplaceEveryHeapValue_Lexmere)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReplaceEveryHeapValue_Sqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SortOntoItself_Lexmere)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();


}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/lexmere-bench-assist-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_dir = tmpl;
  xb::registerEvalFunctions();
  xb::registerRtl();
  xb::registerRdd();
  lexmere::db::registerDb();
  lexmere::shell::register_shell_functions();
  lexmere::text::registerTextFunctions();
  xb::rdd::setDefaultDriver("LXMRDD");
  makeTables();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double lexmere = 0, sqlite = 0;
  for (auto& [name, t] : reporter.times) {
    if (name.rfind("BM_Replace_Lexmere", 0) == 0) lexmere = t;
    if (name.rfind("BM_Replace_Sqlite", 0) == 0) sqlite = t;
  }
  if (lexmere > 0 && sqlite > 0)
    std::printf("\nRatio to SQLite (REPLACE ALL with a condition / the same UPDATE; below 1 is faster): %.2f\n",
                lexmere / sqlite);
  reporter.printRatio("REPLACE ALL of every number / UPDATE", "BM_ReplaceEveryNumber_Lexmere",
                      "BM_ReplaceEveryNumber_Sqlite");
  reporter.printRatio("REPLACE ALL of every heap value / UPDATE", "BM_ReplaceEveryHeapValue_Lexmere",
                      "BM_ReplaceEveryHeapValue_Sqlite");
  AreaTable::global().closeAll();
  std::filesystem::remove_all(g_dir);
  return 0;
}
