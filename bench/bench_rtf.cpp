// Reading a 10 MB RTF document into marked-up text and writing it back as
// RTF, in MB/s of RTF, beside unrtf converting the same document to HTML in
// one run (when it is installed). The document is made by the benchmark: mixed
// Latin, Cyrillic, accented and Chinese words with styles, links, footnote
// numbers, paragraphs and tables, written by the program's own RTF writer.
#include <benchmark/benchmark.h>

#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "scratch_dir.h"
#include "text/encoding_registry.h"
#include "text/lxm_codec.h"
#include "text/rtf_reader.h"
#include "text/rtf_writer.h"

namespace {

using namespace lexmere::text;

constexpr size_t kRtfBytes = 10 * 1024 * 1024;

struct Document {
  ScratchDir scratch{"lexmere-bench-rtf"};  // removed at exit
  std::string dir = scratch.path();
  std::string rtf;
  std::string path;
};

void write_tables(const std::string& dir) {
  std::string lst;
  char line[64];
  auto add = [&](const std::string& name, unsigned code) {
    std::snprintf(line, sizeof line, " = U+%04X\n", code);
    lst += name + line;
  };
  for (int i = 0; i < 32; ++i) add(std::string(1, static_cast<char>(0x80 + i)), 0x410 + i);
  for (int i = 0; i < 16; ++i) add(std::string(1, static_cast<char>(0xA0 + i)), 0x430 + i);
  for (int i = 0; i < 16; ++i) add(std::string(1, static_cast<char>(0xE0 + i)), 0x440 + i);
  const unsigned accented[] = {0xE1, 0xE9, 0xED, 0xF3, 0xFA};
  for (int i = 0; i < 5; ++i) add(std::string(1, static_cast<char>(0xB0 + i)), accented[i]);
  add("\x1D" "a", 0x101);
  add("\x1D" "e", 0x113);
  std::ofstream(dir + "/legacy.lst", std::ios::binary) << lst;

  std::string tbl(52992 * 2, '\0');
  for (size_t i = 0; i < 7520; ++i) {
    const size_t at = (0x4E00 - 0x3000 + i) * 2;
    tbl[at] = static_cast<char>(0xA1 + i % 94);
    tbl[at + 1] = static_cast<char>(0xB0 + i / 94);
  }
  std::ofstream(dir + "/cjk.tbl", std::ios::binary) << tbl;
  encoding_load_fonts(24, 20, "Legacy",
                      {winfont_entry{dir + "/legacy.lst", "Legacy"}, winfont_entry{dir + "/cjk.tbl", "Song", 1, 134}});
}

// One paragraph of marked-up text.
std::string paragraph(GRand* rng) {
  auto range = [&](char32_t lo, char32_t hi) { return static_cast<char32_t>(g_rand_int_range(rng, lo, hi + 1)); };
  std::string utf8;
  const int words = g_rand_int_range(rng, 20, 80);
  for (int w = 0; w < words; ++w) {
    const int kind = g_rand_int_range(rng, 0, 100);
    const int len = g_rand_int_range(rng, 2, 9);
    std::string word;
    for (int i = 0; i < len; ++i) {
      char32_t c;
      if (kind < 50) c = range('a', 'z');
      else if (kind < 80) c = range(0x430, 0x44F);
      else if (kind < 90) c = g_rand_boolean(rng) ? range('a', 'z') : 0x101;
      else c = range(0x4E00, 0x4E00 + 7519);
      append_utf8(word, c);
    }
    std::string lxm = utf8_to_lxm_new(word);
    const int markup = g_rand_int_range(rng, 0, 40);
    if (markup == 0) lxm = "\\B" + lxm + "\\b";
    else if (markup == 1) lxm = "\\I" + lxm + "\\i";
    else if (markup == 2) lxm = "\\X1" + lxm + "\\x";
    else if (markup == 3) lxm += "\x1E" + std::to_string(w) + "\x1F";
    utf8 += lxm + " ";
  }
  return utf8;
}

const Document& document() {
  static const Document doc = [] {
    Document d;
    write_tables(d.dir);
    GRand* rng = g_rand_new_with_seed(7);
    // The body is written a paragraph at a time until the document is 10 MB.
    d.rtf = rtf_header_new(false, nullptr, false);
    while (d.rtf.size() < kRtfBytes) {
      std::string text = paragraph(rng);
      text += g_rand_int_range(rng, 0, 10) == 0 ? "\n\n\x14" "cell one  \x14" "cell two\n\x14" "a  \x14" "b\n\n" : "\n\n";
      d.rtf += lxm_to_rtf(text, 0);
    }
    d.rtf += '}';
    g_rand_free(rng);
    d.path = d.dir + "/document.rtf";
    std::ofstream(d.path, std::ios::binary) << d.rtf;
    return d;
  }();
  return doc;
}

void BM_RtfReadAndWriteBack(benchmark::State& state) {
  const Document& d = document();
  for (auto _ : state) {
    const std::string lxm = rtf_to_lxm(d.rtf);
    const std::string rtf = lxm_to_rtf(lxm, kRtfHeader);
    benchmark::DoNotOptimize(rtf.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.rtf.size()));
  state.counters["rtf_MB"] = static_cast<double>(d.rtf.size()) / (1024 * 1024);
}
BENCHMARK(BM_RtfReadAndWriteBack)->Unit(benchmark::kMillisecond);

void BM_RtfRead(benchmark::State& state) {
  const Document& d = document();
  for (auto _ : state) benchmark::DoNotOptimize(rtf_to_lxm(d.rtf).data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.rtf.size()));
}
BENCHMARK(BM_RtfRead)->Unit(benchmark::kMillisecond);

void BM_RtfToHtml(benchmark::State& state) {
  const Document& d = document();
  for (auto _ : state) benchmark::DoNotOptimize(rtf_read("html", d.rtf, kReadHtmlDocument)->data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.rtf.size()));
}
BENCHMARK(BM_RtfToHtml)->Unit(benchmark::kMillisecond);

void BM_RtfWrite(benchmark::State& state) {
  const Document& d = document();
  const std::string lxm = rtf_to_lxm(d.rtf);
  for (auto _ : state) benchmark::DoNotOptimize(lxm_to_rtf(lxm, kRtfHeader).data());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * d.rtf.size()));
}
BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);

// unrtf converting the document to HTML, one process per run. Its time grows
// with the square of the text (about 4 s for the first MB of this document,
// 15 s for 1 MB of plain words in paragraphs), so it converts the first MB
// of the same document: the whole 10 MB would take it about half an hour.
void BM_UnrtfToHtml(benchmark::State& state) {
  gchar* unrtf = g_find_program_in_path("unrtf");
  if (!unrtf) {
    state.SkipWithError("unrtf is not installed");
    return;
  }
  const Document& d = document();
  const size_t cut = d.rtf.find("\\par\\pard", size_t{1} << 20);
  const std::string part = d.rtf.substr(0, cut) + "}";
  const std::string path = d.dir + "/first_mb.rtf";
  std::ofstream(path, std::ios::binary) << part;
  for (auto _ : state) {
    gchar* argv[] = {unrtf, const_cast<gchar*>("--html"), const_cast<gchar*>(path.c_str()), nullptr};
    gint status = 0;
    g_spawn_sync(nullptr, argv, nullptr, static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                 nullptr, nullptr, nullptr, nullptr, &status, nullptr);
  }
  g_free(unrtf);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * part.size()));
  state.counters["rtf_MB"] = static_cast<double>(part.size()) / (1024 * 1024);
}
BENCHMARK(BM_UnrtfToHtml)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
