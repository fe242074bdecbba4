// Spell marking (LXSPELL) and the text analysis (GRAMMAR) over a 1 MB
// Russian text made of the forms of the test lexicon, one word in twenty
// misspelt, with a one-file installation filled to full size; beside
// hunspell -l on the same text in UTF-8, in one run.
//
//   bench_spell --benchmark_filter=Lxspell    LXSPELL alone
//   bench_spell --benchmark_filter=Grammar    GRAMMAR alone
//   bench_spell --benchmark_filter=Hunspell   hunspell -l
//
// The installation and the text live in a private temporary folder that is
// removed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "lang/lang.h"
#include "lexicon_installation.h"
#include "ratio_reporter.h"
#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/rdd.h"
#include "scratch_dir.h"
#include "shell/cfg_slots.h"

namespace {

using lang::LegacyText;

constexpr size_t kTextBytes = 1 << 20;
constexpr size_t kSyntheticHeadwords = 120000;

// A misspelling: two inner letters swapped (a word of three letters or
// fewer gets one letter doubled).
LegacyText misspelt(LegacyText w) {
  if (w.size() > 3) std::swap(w[1], w[2]);
  else w += w.back();
  return w;
}

struct Setup {
  ScratchDir dir{"lexmere-bench-spell"};
  LegacyText text;
  std::string utf8File;

  Setup() {
    xb::registerRdd();
    lang::registerLang();
    std::set<LegacyText> lemmas = bench_lexicon::writeFullSizeInstallation(dir.path(), kSyntheticHeadwords);
    lang::DictionaryInstallation inst(dir.path());
    std::vector<LegacyText> forms = bench_lexicon::generatedForms(lemmas, inst);
    if (!xb::memvar::find("CFG") || !xb::memvar::find("CFG")->value.isArray())
      xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
    lexmere::shell::cfg_set(lexmere::shell::CFG_DICTIONARY, xb::Item::string(dir.path()));
    std::mt19937 rng(11);
    while (text.size() < kTextBytes) {
      for (int i = 0; i < 12; ++i) {
        LegacyText w = forms[rng() % forms.size()];
        if (rng() % 20 == 0) w = misspelt(w);
        text += w;
        text += i == 11 ? ".\r\n" : rng() % 6 == 0 ? ", " : " ";
      }
    }
    utf8File = dir.path() + "/text.txt";
    std::ofstream(utf8File, std::ios::binary) << bench_lexicon::utf8FromLegacy(text);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void textFunction(benchmark::State& state, const char* name) {
  Setup& s = setup();
  const xb::Item arg = xb::Item::string(s.text);
  size_t out = 0;
  for (auto _ : state) out = xb::callByName(name, {&arg, 1}).str().size();
  state.SetBytesProcessed(static_cast<int64_t>(s.text.size() * state.iterations()));
  state.counters["result_bytes"] = static_cast<double>(out);
}

void BM_Lxspell(benchmark::State& state) { textFunction(state, "LXSPELL"); }
BENCHMARK(BM_Lxspell)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_Grammar(benchmark::State& state) { textFunction(state, "GRAMMAR"); }
BENCHMARK(BM_Grammar)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_HunspellList(benchmark::State& state) {
  Setup& s = setup();
  if (std::system("hunspell -D 2>&1 </dev/null | grep -q ru_RU") != 0) {
    state.SkipWithError("hunspell with the ru_RU dictionary is not installed");
    return;
  }
  std::string cmd = "hunspell -l -i utf-8 -d ru_RU < " + s.utf8File + " > /dev/null 2>&1";
  for (auto _ : state) benchmark::DoNotOptimize(std::system(cmd.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(s.text.size() * state.iterations()));
}
BENCHMARK(BM_HunspellList)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("LXSPELL / hunspell -l", "BM_Lxspell", "BM_HunspellList");
  reporter.printRatio("GRAMMAR / hunspell -l", "BM_Grammar", "BM_HunspellList");
  benchmark::Shutdown();
  return 0;
}
