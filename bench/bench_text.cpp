// Throughput of the marked-up text codec on a 10 MB mixed-script text, beside
// GLib's UTF-8 to UTF-16 conversion of the same text as the memory-bound
// reference. The font tables are made by the benchmark: a legacy single-byte
// page for font 0 (Cyrillic at its legacy positions, accented vowels, 0x1D
// names) and a CJK table for U+4E00 on.
#include <benchmark/benchmark.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "text/encoding_registry.h"
#include "text/lxm_codec.h"

namespace {

using namespace lexmere::text;

constexpr size_t kTextBytes = 10 * 1024 * 1024;

std::string g_dir;

// Makes a fresh temporary folder and keeps its path in g_dir, so that main can remove both table
// files and the folder after the run.
void write_tables() {
  gchar* dir = g_dir_make_tmp("lxbenchXXXXXX", nullptr);
  g_dir = dir;
  g_free(dir);
  std::string lst;
  char line[64];
  // Appends one line of the list in the form "name = U+XXXX". For example, byte 0x80 with code
  // 0x410 gives "\x80 = U+0410"; %04X pads the code to at least four hex digits.
  auto add = [&](std::string name, unsigned code) {
    std::snprintf(line, sizeof line, " = U+%04X\n", code);
    lst += name + line;
  };
  for (int i = 0; i < 32; ++i) add(std::string(1, static_cast<char>(0x80 + i)), 0x410 + i);
  for (int i = 0; i < 16; ++i) add(std::string(1, static_cast<char>(0xA0 + i)), 0x430 + i);
  // Together with the two loops above, this gives a byte to every code point from U+0430 to
  // U+044F, which is exactly the Cyrillic range that mixed_text draws from.
  for (int i = 0; i < 16; ++i) add(std::string(1, static_cast<char>(0xE0 + i)), 0x440 + i);
  const unsigned accented[] = {0xE1, 0xE9, 0xED, 0xF3, 0xFA, 0xE0, 0xE8, 0xEC, 0xF2, 0xF9};
  for (int i = 0; i < 10; ++i) add(std::string(1, static_cast<char>(0xB0 + i)), accented[i]);
  add("\x1D" "a", 0x101);
  add("\x1D" "e", 0x113);
  add("\x1D" "o", 0x14D);
  std::ofstream(g_dir + "/legacy.lst", std::ios::binary) << lst;

  // One two-byte entry per code point, indexed from U+3000; entries left unwritten stay zero.
  std::string tbl(52992 * 2, '\0');
  for (size_t i = 0; i < 7520; ++i) {
    // For example, i = 95 writes bytes 0xA2 and 0xB1 at entry 0x4E00 - 0x3000 + 95.
    const size_t at = (0x4E00 - 0x3000 + i) * 2;
    tbl[at] = static_cast<char>(0xA1 + i % 94);
    tbl[at + 1] = static_cast<char>(0xB0 + i / 94);
  }
  std::ofstream(g_dir + "/cjk.tbl", std::ios::binary) << tbl;

  // Runs only after both files are on disk, because it reads them.
  encoding_load_fonts(0, 0, "Legacy",
                      {winfont_entry{g_dir + "/legacy.lst", "Legacy"}, winfont_entry{g_dir + "/cjk.tbl", "Song", 1, 134}});
}

// Words in turn: Latin, Cyrillic, accented Latin with macrons, Chinese,
// Greek and emoji (which have no font here and become escapes).
constexpr char32_t kAccented[] = {0xE1, 0xE9, 0x101, 0x113, 0x14D};

std::string mixed_text() {
  GRand* rng = g_rand_new_with_seed(42);
  std::string out;
  out.reserve(kTextBytes + 64);
  // g_rand_int_range excludes its upper bound, so hi + 1 makes the range inclusive.
  auto range = [&](char32_t lo, char32_t hi) { return static_cast<char32_t>(g_rand_int_range(rng, lo, hi + 1)); };
  while (out.size() < kTextBytes) {
    // Picks one script per word: 45 in 100 Latin, 30 Cyrillic, 10 accented, 10 Chinese, 3 Greek
    // and 2 emoji.
    const int kind = g_rand_int_range(rng, 0, 100);
    const int len = g_rand_int_range(rng, 2, 9);
    for (int i = 0; i < len; ++i) {
      char32_t c;
      if (kind < 45) c = range('a', 'z');
      else if (kind < 75) c = range(0x430, 0x44F);
      else if (kind < 85) c = g_rand_boolean(rng) ? range('a', 'z') : kAccented[g_rand_int_range(rng, 0, 5)];
      else if (kind < 95) c = range(0x4E00, 0x4E00 + 7519);
      else if (kind < 98) c = range(0x3B1, 0x3C9);
      else c = range(0x1F600, 0x1F64F);
      append_utf8(out, c);
    }
    // About one separator in twelve is a newline.
    out += g_rand_int_range(rng, 0, 12) ? ' ' : '\n';
  }
  g_rand_free(rng);
  return out;
}

const std::string& utf8_text() {
  // Static initialisation loads the fonts once, before the text exists, so every conversion sees
  // the tables.
  static const std::string text = [] {
    write_tables();
    return mixed_text();
  }();
  return text;
}

const std::string& lxm_text() {
  // Calls utf8_text first, which loads the tables; the conversion is done once, outside any
  // timing.
  static const std::string text = utf8_to_lxm_new(utf8_text());
  return text;
}

void BM_LxmToUtf8(benchmark::State& state) {
  const std::string& in = lxm_text();
  for (auto _ : state) benchmark::DoNotOptimize(lxm_to_utf8(in));
  // Counts the size of the lxm input, so this rate is not measured in UTF-8 bytes.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["input_MB"] = static_cast<double>(in.size()) / 1e6;
}

void BM_Utf8ToLxm(benchmark::State& state) {
  const std::string& in = utf8_text();
  for (auto _ : state) benchmark::DoNotOptimize(utf8_to_lxm_new(in));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["input_MB"] = static_cast<double>(in.size()) / 1e6;
}

// The reference: GLib's iconv-based conversion of the same UTF-8 text.
void BM_GConvertUtf8ToUtf16(benchmark::State& state) {
  const std::string& in = utf8_text();
  for (auto _ : state) {
    gsize written = 0;
    gchar* r = g_convert(in.data(), static_cast<gssize>(in.size()), "UTF-16LE", "UTF-8", nullptr, &written, nullptr);
    benchmark::DoNotOptimize(r);
    // The free is inside the timed loop, as each conversion allocates a new buffer.
    g_free(r);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * in.size()));
  state.counters["input_MB"] = static_cast<double>(in.size()) / 1e6;
}

BENCHMARK(BM_LxmToUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Utf8ToLxm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GConvertUtf8ToUtf16)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  encoding_free();
  // g_dir stays empty when no benchmark ran. The files go first because g_rmdir removes only an
  // empty folder.
  if (!g_dir.empty()) {
    g_remove((g_dir + "/legacy.lst").c_str());
    g_remove((g_dir + "/cjk.tbl").c_str());
    g_rmdir(g_dir.c_str());
  }
  return 0;
}
