// TEXT2DBF of lines that each close the quote the line before left open and
// open another ('1,"a' then 'b",2,"c' ...): no quote ever closes a record,
// so each line is read alone. The time per line must not grow with the
// lines (the complexity fitted at the end should read O(N)); beside it a
// file of as many plain quoted lines.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "procs/import_functions.h"
#include "scratch_dir.h"

namespace lexmere {
void registerCoreModules();
}

namespace {

std::string g_dir;

void write_lines(const std::string& file, long lines, bool reopened) {
  std::ofstream out(file, std::ios::binary);
  out << "\"a\",\"b\",\"c\"\r\n";
  for (long i = 0; i < lines; ++i) {
    if (reopened) out << "word" << i << "\",\"gloss " << i << "\",\"open " << i << "\r\n";
    else out << "\"word" << i << "\",\"gloss " << i << "\",\"closed " << i << "\"\r\n";
  }
}

void run_text2dbf(benchmark::State& state, bool reopened) {
  const std::string source = g_dir + (reopened ? "/reopened.csv" : "/plain.csv");
  write_lines(source, state.range(0), reopened);
  lexmere::procs::Text2DbfArgs args;
  args.source = source;
  args.target = g_dir + "/quotes.dbf";
  args.delimiter = ",";
  args.quote = "\"";
  args.names = true;
  for (auto _ : state) lexmere::procs::text_to_dbf(args);
  state.SetComplexityN(state.range(0));
}

void BM_Text2DbfReopenedQuotes(benchmark::State& state) { run_text2dbf(state, true); }
void BM_Text2DbfClosedQuotes(benchmark::State& state) { run_text2dbf(state, false); }

BENCHMARK(BM_Text2DbfReopenedQuotes)->RangeMultiplier(2)->Range(2000, 16000)->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_Text2DbfClosedQuotes)->RangeMultiplier(2)->Range(2000, 16000)->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

int main(int argc, char** argv) {
  ScratchDir scratch("lexmere-bench-text2dbf-quotes");
  g_dir = scratch.path();
  lexmere::registerCoreModules();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
