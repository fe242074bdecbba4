// EXPORT_SQLITE of one generated table of 1,000,000 records (C 20, V, N 10.2,
// D, L, I 4) beside the sqlite3 shell's own ".import" of the same records as
// a UTF-8 CSV file into a table of the same columns. The figure printed at
// the end is the ratio of the two times (below 1: the export is faster).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "procs/export_functions.h"
#include "procs/source_table.h"
#include "procs/sql_statements.h"
#include "bench_size.h"
#include "random_words.h"
#include "ratio_reporter.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rtl/dates.h"
#include "scratch_dir.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

using xb::Item;

// LEXMERE_BENCH_EXPORT_RECORDS gives a smaller run.
const long kRecords = sizeFromEnvironment("LEXMERE_BENCH_EXPORT_RECORDS", 1'000'000);

// main sets this from the scratch directory, and the table, CSV and database paths below all
// derive from it.
std::string g_dir;
std::string table() { return g_dir + "/bench.dbf"; }
std::string csv() { return g_dir + "/bench.csv"; }
std::string database() { return g_dir + "/bench.db"; }

// One generated record, kept in memory so that the table and the CSV get the very same values;
// julian is a Julian day number and cnt the record's index.
struct Row {
  std::string word;
  std::string gloss;
  double num;
  long julian;
  bool flag;
  long cnt;
};

std::vector<Row> generate() {
  RandomWords random;
  std::vector<Row> rows(kRecords);
  for (long i = 0; i < kRecords; ++i) {
    Row& r = rows[static_cast<size_t>(i)];
    // Words are 4 to 19 letters long (4 + next() % 16).
    random.fill(r.word, 4 + random.next() % 16);
    r.gloss.resize(10 + random.next() % 50);
    for (char& c : r.gloss) c = random.next() % 7 == 0 ? ' ' : random.letter();
    // Every tenth gloss gets an apostrophe.
    if (i % 10 == 0) r.gloss += " it's";
    // The value stays below 100,000 with two decimals, so it fits N 10.2: for i = 3, 3 * 7919 =
    // 23757, which gives 237.57.
    r.num = static_cast<double>((static_cast<long>(i) * 7919) % 10000000) / 100.0;
    // Dates cycle through 20,000 days starting at day 2450000.
    r.julian = 2450000 + i % 20000;
    r.flag = i % 2 == 0;
    r.cnt = i;
  }
  return rows;
}

// This one list both creates the table and yields the CREATE statement given to the shell, so the
// two tables have the same columns.
const std::vector<lexmere::procs::SourceField> kFields = {
    {"WORD", 'C', 20, 0}, {"GLOSS", 'V', 6, 0}, {"NUM", 'N', 10, 2},
    {"WHEN", 'D', 8, 0},  {"FLAG", 'L', 1, 0},  {"CNT", 'I', 4, 0},
};

void write_table(const std::vector<Row>& rows) {
  std::vector<xb::rdd::FieldSpec> specs;
  for (const auto& f : kFields) specs.push_back({f.name, std::string(1, f.type), f.len, f.dec});
  xb::rdd::createTable(table(), specs, "LXMRDD", std::nullopt, "");
  xb::rdd::useArea(true, "LXMRDD", table(), "", false, false);
  xb::rdd::WorkArea& a = *xb::rdd::AreaTable::global().currentArea();
  // Values go in by field position, 1 to 6 in kFields order.
  for (const Row& r : rows) {
    a.append(true);
    a.putValue(1, xb::str(r.word));
    a.putValue(2, xb::str(r.gloss));
    a.putValue(3, Item::number(r.num, 10, 2));
    a.putValue(4, Item::date(r.julian));
    a.putValue(5, xb::lgc(r.flag));
    a.putValue(6, xb::num(r.cnt));
  }
  xb::rdd::AreaTable::global().closeAll();
}

// The same records as the CSV that ".import" reads: text quoted, dates
// yyyy-mm-dd, logicals 1 and 0, a header line.
void write_csv(const std::vector<Row>& rows) {
  std::ofstream out(csv(), std::ios::binary);
  out << "word,gloss,num,when,flag,cnt\n";
  char num[64];
  for (const Row& r : rows) {
    // Two decimals, the same as the N 10.2 field.
    std::snprintf(num, sizeof num, "%.2f", r.num);
    xb::Ymd d = xb::ymdFromJulian(r.julian);
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    out << '"' << r.word << "\",\"" << r.gloss << "\"," << num << ',' << date << ',' << (r.flag ? 1 : 0) << ',' << r.cnt
        << '\n';
  }
}

// Runs the sqlite3 shell with the commands on its standard input.
void sqlite_shell(const std::string& commands_file) {
  // The child points its standard input at the commands file and runs sqlite3 with -bail, so the
  // shell stops at the first failing command; if exec fails, the child exits with 127.
  pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen(commands_file.c_str(), "r", stdin);
    ::execlp("sqlite3", "sqlite3", "-bail", database().c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The parent waits for the shell to end, so the timed round covers the whole process.
  int status = 0;
  ::waitpid(pid, &status, 0);
}

void BM_ExportSqlite(benchmark::State& state) {
  lexmere::procs::ExportSqliteArgs args;
  args.source = table();
  args.database = database();
  for (auto _ : state) {
    state.PauseTiming();
    // The database is removed with timing paused, so each round writes into a new file.
    std::filesystem::remove(database());
    state.ResumeTiming();
    if (!lexmere::procs::export_sqlite(args)) state.SkipWithError("EXPORT_SQLITE failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteShellImport(benchmark::State& state) {
  const std::string commands = g_dir + "/import.sql";
  // The table is created first from kFields; --skip 1 then leaves out the CSV's header line.
  std::ofstream(commands) << lexmere::procs::sql_create_statement("bench", kFields) << ".import --csv --skip 1 " << csv()
                          << " bench\n";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(database());
    state.ResumeTiming();
    sqlite_shell(commands);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_ExportSqlite)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Real time is used because the import runs in a child process, whose CPU time the benchmark
// thread would not see.
BENCHMARK(BM_SqliteShellImport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir scratch("lexmere-bench-export");
  g_dir = scratch.path();
  lexmere::registerCoreModules();
  {
    // The rows live only in this block and are freed once both files are written.
    std::vector<Row> rows = generate();
    write_table(rows);
    write_csv(rows);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.printRatio("EXPORT_SQLITE / sqlite3 .import of the same records", "BM_ExportSqlite", "BM_SqliteShellImport");
  return 0;
}
