// The Russian word analyser over 200,000 forms of the test lexicon, with a
// one-file dictionary installation filled to full size with synthetic
// headwords, beside hunspell stemming the same words (UTF-8) in one run.
//
//   bench_rmorph --benchmark_filter=Rmorph     the analyser alone
//   bench_rmorph --benchmark_filter=Hunspell   hunspell -s on the same words
//
// The installation and the word file live in a private temporary folder that
// is removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "lang/lang.h"
#include "lang/word_analyser.h"
#include "lexicon_installation.h"
#include "runtime/rdd/rdd.h"

namespace {

using lang::LegacyText;
using lang::LegacyView;

constexpr size_t kForms = 200000;
constexpr size_t kSyntheticHeadwords = 120000;

struct Setup {
  std::string dir;
  std::unique_ptr<lang::DictionaryInstallation> inst;
  std::vector<LegacyText> forms;
  std::string wordFile;

  Setup() {
    char tmpl[] = "/tmp/bench-rmorph-XXXXXX";
    dir = ::mkdtemp(tmpl);
    xb::registerRdd();
    lang::registerLang();
    std::set<LegacyText> lemmas = bench_lexicon::writeFullSizeInstallation(dir, kSyntheticHeadwords);
    inst = std::make_unique<lang::DictionaryInstallation>(dir);
    // The forms: every generated form of every lemma, repeated up to size.
    std::vector<LegacyText> one = bench_lexicon::generatedForms(lemmas, *inst);
    while (forms.size() < kForms) forms.push_back(one[forms.size() % one.size()]);
    wordFile = dir + "/words.txt";
    std::ofstream out(wordFile);
    for (const LegacyText& f : forms) out << bench_lexicon::utf8FromLegacy(f) << "\n";
  }
  ~Setup() { std::filesystem::remove_all(dir); }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_Rmorph(benchmark::State& state) {
  Setup& s = setup();
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (const LegacyText& f : s.forms) {
      lang::AnalyserRequest r;
      r.word = f;
      r.mode = lang::OutputMode::Readings;
      found += lang::analyseWord(r, *s.inst).success;
    }
  }
  state.counters["forms"] = static_cast<double>(s.forms.size());
  state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_Rmorph)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_HunspellStems(benchmark::State& state) {
  Setup& s = setup();
  if (std::system("hunspell -D 2>&1 </dev/null | grep -q ru_RU") != 0) {
    state.SkipWithError("hunspell with the ru_RU dictionary is not installed");
    return;
  }
  std::string cmd = "hunspell -s -i utf-8 -d ru_RU < " + s.wordFile + " > /dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  state.counters["forms"] = static_cast<double>(s.forms.size());
}
BENCHMARK(BM_HunspellStems)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The temporary folder goes with the static setup at exit.
  return 0;
}
