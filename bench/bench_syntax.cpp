// The sentence parser's first variant on sentences of the test lexicon of
// 4, 8, 12 and 16 words, in sentences per second, beside the analysis of
// their words alone (the floor: every parse analyses each word first).
//
//   bench_syntax --benchmark_filter=Syntax     analysis and parse
//   bench_syntax --benchmark_filter=Analysis   the analysis alone
//
// The dictionary installation lives in a private temporary folder that is
// removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>

#include "lang/sentence_parser.h"
#include "lang/syntax_tree.h"
#include "lang/word_analyser.h"
#include "lexicon_installation.h"

namespace {

using lang::LegacyText;

// Sentences built from the lexicon's words, by length in words.
const char* const kSentences[] = {
    "Молодой брат читает книгу",
    "Молодой брат и красивый сосед читают синюю книгу",
    "Молодой брат и красивый сосед не читают синюю книгу в красивом доме",
    "Молодой брат и красивый сосед не читают синюю книгу и книгу молодой жены в красивом доме",
};

struct Setup {
  std::string dir;
  std::unique_ptr<lang::DictionaryInstallation> inst;

  Setup() {
    char tmpl[] = "/tmp/bench-syntax-XXXXXX";
    dir = ::mkdtemp(tmpl);
    bench_lexicon::writeInstallation(dir, bench_lexicon::lexiconEntries());
    inst = std::make_unique<lang::DictionaryInstallation>(dir);
  }
  ~Setup() { std::filesystem::remove_all(dir); }
};

Setup& setup() {
  static Setup s;
  return s;
}

// The words' readings; answers whether one of them is a verb.
bool analyse(const LegacyText& sentence, lang::SentenceReadings& words) {
  bool verb = false;
  for (const std::string& w : lang::sentenceWords(sentence)) {
    lang::AnalyserRequest r;
    r.word = w;
    r.mode = lang::OutputMode::Readings;
    lang::AnalyserResult res = lang::analyseWord(r, *setup().inst);
    verb = verb || res.verbReading;
    words.push_back(std::move(res.readings));
  }
  return verb;
}

void BM_Syntax(benchmark::State& state) {
  LegacyText sentence = bench_lexicon::legacyFromUtf8(kSentences[state.range(0)]);
  bool parsed = false;
  for (auto _ : state) {
    lang::SentenceReadings words;
    bool verb = analyse(sentence, words);
    lang::ParseOutcome o = lang::parseSentence(std::move(words), verb, {});
    parsed = o.parsed;
    benchmark::DoNotOptimize(o.tree);
  }
  state.counters["words"] = static_cast<double>(lang::sentenceWords(sentence).size());
  state.counters["parsed"] = parsed;
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Syntax)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(0.2);

void BM_Analysis(benchmark::State& state) {
  LegacyText sentence = bench_lexicon::legacyFromUtf8(kSentences[state.range(0)]);
  for (auto _ : state) {
    lang::SentenceReadings words;
    benchmark::DoNotOptimize(analyse(sentence, words));
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Analysis)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->MinTime(0.2);

}  // namespace

BENCHMARK_MAIN();
