// Phonemic analysis of two languages of a 100,000-record table made by the
// benchmark: both phoneme inventories (FREQUENC) and the pair counts
// (MEMCOUNT), run by lxrun as a whole process, beside python3-dbfread
// merely reading the same table (a whole process as well).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "compar/table_access.h"
#include "ratio_reporter.h"
#include "runtime/core/item.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/workarea.h"
#include "scratch_dir.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

constexpr int kRecords = 100000;
std::string g_dir, g_lxrun;

// A word of one or two syllables chosen by the record and the language:
// a consonant of 26 and a vowel of 20, so that no phoneme is met more
// often than the frequency field holds (9,999) and the pair counts have
// about a thousand pairs to keep apart.
std::string word(int record, int language) {
  static const char* consonants[] = {"b", "c", "d", "f", "g", "k", "l", "m", "n", "p", "q", "r", "s",
                                     "t", "v", "w", "x", "z", "j", "y", "ch", "sh", "th", "kh", "ph", "dz"};
  static const char* vowels[] = {"a", "e", "i", "o", "u"};
  static const char* marks[] = {"", ":", "'", "`"};
  std::string w;
  unsigned x = static_cast<unsigned>(record * 2654435761u + language * 40503u);
  for (int s = 0; s < 1 + static_cast<int>((x >> 7) % 2); ++s) {
    w += consonants[x % 26];
    x = x * 1103515245u + 12345u;
    w += std::string(vowels[(x >> 8) % 5]) + marks[(x >> 12) % 4];
    x = x * 1103515245u + 12345u;
  }
  return w;
}

void makeTable() {
  using namespace lexmere::compar;
  std::string table = g_dir + "/ph.dbf";
  if (!createTable(table, {{"NUMBER", 'N', 6, 0, ""}, {"WORD", 'C', 10, 0, ""}, {"AAA", 'C', 15, 0, ""},
                           {"BBB", 'C', 15, 0, ""}}))
    std::abort();
  int area = openTable(table, "", false, false);
  if (!area) std::abort();
  xb::rdd::WorkArea& t = *areaAt(area);
  for (int r = 0; r < kRecords; ++r) {
    t.append(true);
    t.putValue(1, xb::Item::integer(r));
    if (r == 0) continue;  // the header record
    t.putValue(3, xb::Item::string(word(r, 1)));
    t.putValue(4, xb::Item::string(word(r, 2)));
  }
  t.flush();
  closeArea(area);
}

void BM_FrequencAndMemcount(benchmark::State& state) {
  std::string command = "cd '" + g_dir + "' && rm -f aaafr.dbf bbbfr.dbf aaabbb.fon && '" + g_lxrun +
                        "' -e \"FREQUENC('ph.dbf', 'AAA')\" -e \"FREQUENC('ph.dbf', 'BBB')\""
                        " -e \"MEMCOUNT('AAA', 'BBB', 'ph.dbf')\" >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("lxrun failed");
  // Both inventories made (no count too large for its field) and pairs counted.
  if (!std::filesystem::exists(g_dir + "/aaafr.dbf") || !std::filesystem::exists(g_dir + "/bbbfr.dbf") ||
      std::filesystem::file_size(g_dir + "/aaabbb.fon") < 10000)
    state.SkipWithError("the analysis did not run through");
}
BENCHMARK(BM_FrequencAndMemcount)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_DbfreadPlainRead(benchmark::State& state) {
  if (std::system("/usr/bin/python3 -c 'import dbfread' >/dev/null 2>&1") != 0) {
    state.SkipWithError("python3-dbfread not installed");
    return;
  }
  std::string command = "/usr/bin/python3 -c \"from dbfread import DBF; print(sum(1 for r in DBF('" + g_dir +
                        "/ph.dbf')))\" >/dev/null 2>&1";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("python3 failed");
}
BENCHMARK(BM_DbfreadPlainRead)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir dir("lexmere-bench-phonemes");
  g_dir = dir.path();
  g_lxrun = std::filesystem::absolute(std::filesystem::path(argv[0]).parent_path() / ".." / "lxrun").string();
  lexmere::registerCoreModules();
  makeTable();
  xb::rdd::AreaTable::global().closeAll();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double ours = reporter.times["BM_FrequencAndMemcount/iterations:1/real_time"];
  double read = reporter.times["BM_DbfreadPlainRead/iterations:1/real_time"];
  if (ours > 0 && read > 0) std::printf("\nlxrun / dbfread plain read: %.2f\n", ours / read);
  return 0;
}
