// ORDER keys of 1,000,000 Russian words under an order that lists each
// small letter with its capital as a variant (and ё, Ё with е), as an
// index on ORDER() keys a table's words. The benchmark reports the bytes of
// the keys it made, so that runs can be seen to agree.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "runtime/core/memvar.h"
#include "text/collation.h"

namespace {

constexpr size_t kWords = 1000000;

// CP866: small а-п 0xA0-0xAF and р-я 0xE0-0xEF, capitals 0x80-0x9F, ё 0xF1,
// Ё 0xF0.
std::vector<std::pair<char, char>> letters() {
  std::vector<std::pair<char, char>> out;
  for (int i = 0; i < 32; ++i)
    out.push_back({static_cast<char>(i < 16 ? 0xA0 + i : 0xE0 + i - 16), static_cast<char>(0x80 + i)});
  return out;
}

// "(аА)(бБ)...(еЕёЁ)...(яЯ)"
std::string russian_order() {
  std::string order;
  for (auto [small, capital] : letters()) {
    order += '(';
    order += small;
    order += capital;
    if (small == '\xA5') order += "\xF1\xF0";
    order += ')';
  }
  return order;
}

// Words of 3-12 letters, a capital first in one of four, ё in some.
const std::vector<std::string>& words() {
  static const std::vector<std::string> w = [] {
    std::mt19937 rng(20261215);
    const std::vector<std::pair<char, char>> abc = letters();
    std::uniform_int_distribution<int> len(3, 12), pick(0, static_cast<int>(abc.size())), quarter(0, 3);
    std::vector<std::string> out(kWords);
    for (std::string& word : out) {
      const int n = len(rng);
      for (int i = 0; i < n; ++i) {
        const int l = pick(rng);
        word += l == static_cast<int>(abc.size()) ? '\xF1' : abc[static_cast<size_t>(l)].first;
      }
      if (quarter(rng) == 0) word[0] = abc[static_cast<size_t>(pick(rng)) % abc.size()].second;
    }
    return out;
  }();
  return w;
}

void BM_OrderKey(benchmark::State& state) {
  xb::memvar::declarePublic("_EXTSEQ")->value = xb::str("");
  if (!lexmere::text::set_order(russian_order())) {
    state.SkipWithError("the order is refused");
    return;
  }
  const std::vector<std::string>& w = words();
  size_t bytes = 0;
  for (auto _ : state) {
    bytes = 0;
    for (const std::string& word : w) bytes += lexmere::text::order_key(word).size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["key_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * w.size()));
}
BENCHMARK(BM_OrderKey)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
