// ALIKE with a wildcard pattern over 1,000,000 words, beside PCRE2 matching
// the equivalent regular expression on the same words.
//
// The pattern "ka@e" (case-insensitive, "@" a run within a word, no
// ignorable characters) is the regular expression "ka[^ ]*?e" with
// PCRE2_CASELESS. Every benchmark reports the words it matched, so the runs
// can be seen to agree.
#include <benchmark/benchmark.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/core/memvar.h"
#include "runtime/core/registry.h"
#include "text/like_match.h"
#include "text/match_functions.h"

namespace {

constexpr size_t kWords = 1000000;

// Words of 3-12 letters, lower and upper case, over a small alphabet so that
// the pattern's letters are frequent.
const std::vector<std::string>& words() {
  static const std::vector<std::string> w = [] {
    std::mt19937 rng(20261212);
    const std::string letters = "aeioukatrsnlmEKA";
    std::uniform_int_distribution<int> len(3, 12), pick(0, static_cast<int>(letters.size()) - 1);
    std::vector<std::string> out(kWords);
    for (std::string& word : out) {
      const int n = len(rng);
      for (int i = 0; i < n; ++i) word += letters[static_cast<size_t>(pick(rng))];
    }
    return out;
  }();
  return w;
}

void prepare_lists() {
  xb::memvar::declarePublic("_EXTSEQ")->value = xb::str("");
  xb::memvar::declarePublic("GR_EXTSEQ")->value = xb::str("");
}

void BM_Alike(benchmark::State& state) {
  prepare_lists();
  const std::vector<std::string>& w = words();
  long matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::string& word : w) matched += lexmere::text::alike("ka@e", word).start != 0;
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.size()));
}
BENCHMARK(BM_Alike)->Unit(benchmark::kMillisecond);

// The same through the function registry, as expressions call it.
void BM_AlikeScriptLevel(benchmark::State& state) {
  prepare_lists();
  lexmere::text::register_match_functions();
  const xb::Function* f = xb::Registry::global().find("ALIKE");
  const std::vector<std::string>& w = words();
  std::vector<xb::Item> items;
  items.reserve(w.size());
  for (const std::string& word : w) items.push_back(xb::str(word));
  const xb::Item pattern = xb::str("ka@e");
  long matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const xb::Item& word : items) {
      const xb::Item args[] = {pattern, word};
      matched += xb::callFunction(*f, args).asInt() != 0;
    }
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.size()));
}
BENCHMARK(BM_AlikeScriptLevel)->Unit(benchmark::kMillisecond);

void pcre2_run(benchmark::State& state, bool jit) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  const auto* re_text = reinterpret_cast<PCRE2_SPTR>("ka[^ ]*?e");
  pcre2_code* re = pcre2_compile(re_text, PCRE2_ZERO_TERMINATED, PCRE2_CASELESS, &error, &offset, nullptr);
  if (!re) {
    state.SkipWithError("the regular expression does not compile");
    return;
  }
  if (jit && pcre2_jit_compile(re, PCRE2_JIT_COMPLETE) != 0) {
    pcre2_code_free(re);
    state.SkipWithError("PCRE2 has no JIT here");
    return;
  }
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  const std::vector<std::string>& w = words();
  long matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (const std::string& word : w)
      matched += pcre2_match(re, reinterpret_cast<PCRE2_SPTR>(word.data()), word.size(), 0, 0, md, nullptr) > 0;
    benchmark::DoNotOptimize(matched);
  }
  state.counters["matched"] = static_cast<double>(matched);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.size()));
  pcre2_match_data_free(md);
  pcre2_code_free(re);
}

void BM_Pcre2(benchmark::State& state) { pcre2_run(state, false); }
void BM_Pcre2Jit(benchmark::State& state) { pcre2_run(state, true); }
BENCHMARK(BM_Pcre2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2Jit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
