// REFERENCE in word mode over a generated table of 200,000 records of ten
// words each, beside the shell pipeline that counts the same words
// (tr -s ' ' '\n' | sort | uniq -c, byte order) over the same texts as a
// plain file. The figure printed at the end is the ratio of the two times.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "procs/table_procedures.h"
#include "random_words.h"
#include "ratio_reporter.h"
#include "scratch_dir.h"
#include "var_table_writer.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

constexpr long kRecords = 200'000;
constexpr int kWords = 10;

std::string g_dir;

// Ten words drawn from a vocabulary of 5,000 words of 3 to 8 letters.
std::string record_text(RandomWords& random, const std::vector<std::string>& vocabulary) {
  std::string text;
  for (int w = 0; w < kWords; ++w) text += (w ? " " : "") + vocabulary[random.next() % vocabulary.size()];
  return text;
}

void BM_Reference(benchmark::State& state) {
  for (auto _ : state) {
    std::filesystem::remove(g_dir + "/words.dbf");
    std::filesystem::remove(g_dir + "/words.var");
    if (!lexmere::procs::reference(g_dir + "/texts.dbf", g_dir + "/words.dbf", "TEXT", "", "", {}))
      state.SkipWithError("REFERENCE failed");
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ShellWordCount(benchmark::State& state) {
  const std::string command =
      "LC_ALL=C tr -s ' ' '\\n' < '" + g_dir + "/texts.txt' | LC_ALL=C sort | uniq -c > '" + g_dir + "/counts.txt'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the shell pipeline failed");
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_Reference)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_ShellWordCount)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir scratch("lexmere-bench-reference");
  g_dir = scratch.path();
  lexmere::registerCoreModules();
  {
    RandomWords random;
    std::vector<std::string> vocabulary(5000);
    for (std::string& word : vocabulary) random.fill(word, 3 + random.next() % 6);
    std::ofstream text(g_dir + "/texts.txt", std::ios::binary);
    writeVarTable(g_dir + "/texts.dbf", kRecords, [&](long) {
      const std::string t = record_text(random, vocabulary);
      text << t << '\n';
      return t;
    });
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  reporter.printRatio("REFERENCE (word mode) / tr | sort | uniq -c of the same words", "BM_Reference", "BM_ShellWordCount");
  return 0;
}
