// The imports and the GB -> Big5 conversion beside outside tools doing the
// same work, one run each:
//   TEXT2DBF of a 1,000,000-line UTF-8 CSV  | the sqlite3 shell's ".import"
//                                           | ogr2ogr CSV to DBF
//   SQLITE2DBF of the million rows          | ogr2ogr SQLite to DBF
//   CONVTABLE "GB" of 10 MB of GB text      | iconv GB2312 to BIG5
// The ratios are printed at the end (below 1: ours is faster). Every file
// made lives in a private folder removed at the end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "procs/import_functions.h"
#include "procs/legacy_conversions.h"
#include "bench_size.h"
#include "random_words.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"
#include "shell/paths.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

// LEXMERE_BENCH_IMPORT_LINES gives a smaller run.
const long kLines = sizeFromEnvironment("LEXMERE_BENCH_IMPORT_LINES", 1'000'000);
constexpr size_t kGbBytes = 10u << 20;

std::string g_dir;
std::string path(const std::string& name) { return g_dir + "/" + name; }

// Runs a program (an argument vector, no shell); its output goes to
// /dev/null unless out is given. True when it exited with 0.
bool run(const std::vector<std::string>& argv, const std::string& in = {}, const std::string& out = "/dev/null") {
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!in.empty()) std::freopen(in.c_str(), "r", stdin);
    std::freopen(out.c_str(), "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool have(const char* program) { return run({"sh", "-c", std::string("command -v ") + program}); }

// A word, a gloss with Cyrillic letters and blanks, and a number, each
// quoted; a header line.
void write_csv() {
  RandomWords random;
  std::ofstream out(path("words.csv"), std::ios::binary);
  out << "\"word\",\"gloss\",\"num\"\n";
  std::string word, gloss;
  for (long i = 0; i < kLines; ++i) {
    random.fill(word, 4 + random.next() % 12);
    gloss.clear();
    for (size_t n = 10 + random.next() % 40; n > 0; --n) {
      if (random.next() % 7 == 0) gloss += ' ';
      else if (random.next() % 5 == 0) gloss += "\xD0\xB6";
      else gloss += random.letter();
    }
    out << '"' << word << "\",\"" << gloss << "\",\"" << (i * 7919) % 1000000 << "." << i % 100 << "\"\n";
  }
}

// About 10 MB of GB2312 hanzi in lines of 40 characters.
void write_gb() {
  std::ofstream out(path("gb.txt"), std::ios::binary);
  size_t written = 0;
  for (unsigned n = 0; written < kGbBytes; ++n) {
    const unsigned lead = 0xB0 + (n * 7) % 0x27;
    const unsigned trail = 0xA1 + (n * 13) % 0x5E;
    out << static_cast<char>(lead) << static_cast<char>(trail);
    written += 2;
    if (n % 40 == 39) {
      out << "\r\n";
      written += 2;
    }
  }
}

void BM_Text2Dbf(benchmark::State& state) {
  lexmere::procs::Text2DbfArgs args;
  args.source = path("words.csv");
  args.target = path("text2dbf.dbf");
  args.utf8 = true;
  args.delimiter = ",";
  args.quote = "\"";
  args.names = true;
  for (auto _ : state)
    if (!lexmere::procs::text_to_dbf(args)) state.SkipWithError("TEXT2DBF failed");
}

void BM_SqliteShellImport(benchmark::State& state) {
  std::ofstream(path("import.sql")) << ".import --csv " << path("words.csv") << " words\n";
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(path("words.db"));
    state.ResumeTiming();
    if (!run({"sqlite3", "-bail", path("words.db")}, path("import.sql"))) state.SkipWithError("sqlite3 failed");
  }
}

void BM_Ogr2ogrCsvToDbf(benchmark::State& state) {
  if (!have("ogr2ogr")) return state.SkipWithError("ogr2ogr is not installed");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(path("ogr-csv"));
    state.ResumeTiming();
    if (!run({"ogr2ogr", "-f", "ESRI Shapefile", path("ogr-csv"), path("words.csv")})) state.SkipWithError("ogr2ogr failed");
  }
}

void BM_Sqlite2Dbf(benchmark::State& state) {
  lexmere::procs::Sqlite2DbfArgs args;
  args.database = path("words.db");
  args.table = "words";
  args.target = path("sqlite2dbf.dbf");
  for (auto _ : state)
    if (!lexmere::procs::sqlite_to_dbf(args)) state.SkipWithError("SQLITE2DBF failed");
}

void BM_Ogr2ogrSqliteToDbf(benchmark::State& state) {
  if (!have("ogr2ogr")) return state.SkipWithError("ogr2ogr is not installed");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(path("ogr-sqlite"));
    state.ResumeTiming();
    if (!run({"ogr2ogr", "-f", "ESRI Shapefile", path("ogr-sqlite"), path("words.db"), "words"}))
      state.SkipWithError("ogr2ogr failed");
  }
}

void BM_ConvTableGb(benchmark::State& state) {
  lexmere::procs::ConvTableArgs args;
  args.source = path("gb.lxm");
  args.target = path("big5.lxm");
  args.table = "GB";
  args.convert_folder = lexmere::shell::program_dir() + "../convert";
  for (auto _ : state)
    if (!lexmere::procs::conv_table(args)) state.SkipWithError("CONVTABLE failed");
}

void BM_IconvGb(benchmark::State& state) {
  for (auto _ : state)
    // -c leaves out the characters Big5 lacks (iconv then ends with status 1).
    run({"sh", "-c", "iconv -c -f GB2312 -t BIG5 '" + path("gb.txt") + "' > '" + path("big5.txt") + "'; true"});
}

// The order matters: .import makes the database SQLITE2DBF reads.
BENCHMARK(BM_Text2Dbf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SqliteShellImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ogr2ogrCsvToDbf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Sqlite2Dbf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ogr2ogrSqliteToDbf)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ConvTableGb)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_IconvGb)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir scratch("lexmere-bench-import");
  g_dir = scratch.path();
  lexmere::registerCoreModules();
  write_csv();
  write_gb();
  // CONVTABLE reads the marked-up text CCREAD makes of the GB text.
  lexmere::procs::cc_read(path("gb.txt"), path("gb.lxm"), lexmere::procs::CjkEncoding::Gb);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.printRatio("TEXT2DBF / sqlite3 .import", "BM_Text2Dbf", "BM_SqliteShellImport");
  reporter.printRatio("TEXT2DBF / ogr2ogr CSV to DBF", "BM_Text2Dbf", "BM_Ogr2ogrCsvToDbf");
  reporter.printRatio("SQLITE2DBF / ogr2ogr SQLite to DBF", "BM_Sqlite2Dbf", "BM_Ogr2ogrSqliteToDbf");
  reporter.printRatio("CONVTABLE GB / iconv", "BM_ConvTableGb", "BM_IconvGb");
  return 0;
}
