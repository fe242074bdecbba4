// COMPOSE of a generated table of 1,000,000 records in runs of five equal
// keys (KEY C 8, FLAG C 1, TEXT V: the texts joined), beside SQLite's
// GROUP BY with group_concat() and sum() over the same records, its result
// written into a new table as COMPOSE writes one. The figure printed at the
// end is the ratio of the two times. LEXMERE_BENCH_COMPOSE_RECORDS sets
// another record count.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "procs/table_procedures.h"
#include "bench_size.h"
#include "random_words.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"
#include "var_table_writer.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

const long kRecords = sizeFromEnvironment("LEXMERE_BENCH_COMPOSE_RECORDS", 1000000L);
constexpr long kRun = 5;

std::string g_dir;
sqlite3* g_db = nullptr;

std::string run_key(long r) { return std::to_string((r - 1) / kRun); }

void BM_Compose(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove(g_dir + "/composed.dbf");
    std::filesystem::remove(g_dir + "/composed.var");
    if (!lexmere::procs::compose(g_dir + "/runs.dbf", g_dir + "/composed.dbf", "KEY", ","))
      state.SkipWithError("COMPOSE failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteGroupBy(benchmark::State& state) {
  for (auto _ : state) {
    const int rc = sqlite3_exec(g_db,
                                "DROP TABLE IF EXISTS g; CREATE TABLE g AS SELECT key, group_concat(flag) AS flag, "
                                "group_concat(text) AS text, sum(length(text)) AS size FROM t GROUP BY key",
                                nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) state.SkipWithError(sqlite3_errmsg(g_db));
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Compose)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SqliteGroupBy)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir scratch("lexmere-bench-compose");
  g_dir = scratch.path();
  lexmere::registerCoreModules();
  if (sqlite3_open((g_dir + "/runs.db").c_str(), &g_db) != SQLITE_OK) return 1;
  sqlite3_exec(g_db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; CREATE TABLE t(key TEXT, flag TEXT, text TEXT); BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(g_db, "INSERT INTO t VALUES (?, ?, ?)", -1, &insert, nullptr);
  {
    RandomWords random;
    std::string word;
    writeVarTable(
        g_dir + "/runs.dbf", kRecords,
        [&](long r) {
          random.fill(word, 4 + random.next() % 5);
          const std::string key = run_key(r);
          sqlite3_bind_text(insert, 1, key.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_bind_text(insert, 2, " ", -1, SQLITE_STATIC);
          sqlite3_bind_text(insert, 3, word.c_str(), -1, SQLITE_TRANSIENT);
          sqlite3_step(insert);
          sqlite3_reset(insert);
          return word;
        },
        {}, run_key);
  }
  sqlite3_finalize(insert);
  sqlite3_exec(g_db, "COMMIT", nullptr, nullptr, nullptr);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.printRatio("COMPOSE / SQLite GROUP BY with group_concat() and sum()", "BM_Compose", "BM_SqliteGroupBy");
  sqlite3_close(g_db);
  return 0;
}
