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

#include "lang/dictionary_entry.h"
#include "lang/lang.h"
#include "lang/word_analyser.h"
#include "runtime/rdd/rdd.h"

namespace {

using lang::LegacyText;
using lang::LegacyView;

constexpr size_t kForms = 200000;
constexpr size_t kSyntheticHeadwords = 120000;

std::filesystem::path sourceRoot() {
  std::filesystem::path file(__FILE__);
  if (file.is_relative())  // compiled from the build folder
    file = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / file;
  return file.parent_path().parent_path();
}

LegacyText legacyFromUtf8(std::string_view s) {
  LegacyText out;
  for (size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += b == '\t' ? '\x04' : static_cast<char>(b);
      ++i;
      continue;
    }
    char32_t cp = (char32_t(b & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    i += 2;
    if (cp >= 0x430 && cp <= 0x43F) out += static_cast<char>(0xA0 + (cp - 0x430));
    else if (cp >= 0x440 && cp <= 0x44F) out += static_cast<char>(0xE0 + (cp - 0x440));
    else if (cp >= 0x410 && cp <= 0x42F) out += static_cast<char>(0x80 + (cp - 0x410));
  }
  return out;
}

std::string utf8FromLegacy(LegacyView s) {
  std::string out;
  for (unsigned char c : s) {
    char32_t cp = c;
    if (c >= 0xA0 && c <= 0xAF) cp = 0x430 + (c - 0xA0);
    else if (c >= 0xE0 && c <= 0xEF) cp = 0x440 + (c - 0xE0);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// The Russian entries of the test lexicon.
std::vector<LegacyText> lexiconEntries() {
  std::ifstream in(sourceRoot() / "tests/fixtures/lang/lexicon.txt");
  std::vector<LegacyText> entries;
  bool russian = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      russian = line == "[russian]";
      continue;
    }
    if (russian) entries.push_back(legacyFromUtf8(line));
  }
  return entries;
}

// Writes a one-file installation: entries sorted by headword, blocks of
// 2000 bytes, each block under the header line of its last headword's letter.
void writeInstallation(const std::string& dir, std::vector<LegacyText> entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const LegacyText& a, const LegacyText& b) {
    return lang::parseRussianEntry(a).headword < lang::parseRussianEntry(b).headword;
  });
  std::string dict;
  std::map<long, LegacyText> lastOfBlock;
  for (const LegacyText& e : entries) {
    long block = static_cast<long>(dict.size()) / 2000;
    dict += "\r\n" + e;
    lastOfBlock[block] = LegacyText(lang::parseRussianEntry(e).headword);
  }
  std::vector<std::string> lines(29);
  for (const auto& [block, word] : lastOfBlock) {
    unsigned char b = static_cast<unsigned char>(word[0]);
    int line = b <= 174 ? b - 159 : b == 175 ? 16 : b <= 233 ? b - 207 : b - 210;
    lines[static_cast<size_t>(line - 1)] += word + " ";
  }
  std::string header;
  for (const std::string& l : lines) header += l + "\r\n";
  std::ofstream(dir + "/dict_ru.dct", std::ios::binary) << dict;
  std::ofstream(dir + "/r_header", std::ios::binary) << header;
  std::ofstream(dir + "/dict_eng.dct", std::ios::binary) << "\r\n";
  std::ofstream(dir + "/e_header", std::ios::binary) << std::string(26 * 2, ' ');
}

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
    std::vector<LegacyText> entries = lexiconEntries();
    std::set<LegacyText> lemmas;
    for (const LegacyText& e : entries) lemmas.insert(LegacyText(lang::parseRussianEntry(e).headword));
    // Synthetic headwords: letters of the alphabet after a real first
    // letter, none equal to a lemma.
    std::mt19937 rng(7);
    const std::string first = "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xAA\xAB\xAC\xAD\xAE\xAF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xED\xEE\xEF";
    std::vector<LegacyText> all = entries;
    std::set<LegacyText> used = lemmas;
    while (used.size() < lemmas.size() + kSyntheticHeadwords) {
      LegacyText w(1, first[rng() % first.size()]);
      size_t n = 4 + rng() % 7;
      for (size_t i = 0; i < n; ++i) w += first[rng() % first.size()];
      if (!used.insert(w).second) continue;
      all.push_back(w + " 2 \xAC 1\xA0\x04synthetic");
    }
    writeInstallation(dir, all);
    inst = std::make_unique<lang::DictionaryInstallation>(dir);
    // The forms: every generated form of every lemma, repeated up to size.
    std::vector<LegacyText> one;
    for (const LegacyText& lemma : lemmas) {
      lang::AnalyserRequest r;
      r.word = lemma;
      r.mode = lang::OutputMode::Lines;
      r.separator = " ";
      r.paradigms = true;
      std::string text = lang::analyseWord(r, *inst).text;
      std::istringstream slots(text);
      for (std::string tok; slots >> tok;) {
        if (tok.find(';') == std::string::npos) continue;
        LegacyText f;
        for (char c : tok.substr(0, tok.find("//") == std::string::npos ? tok.size() - 1 : tok.find("//")))
          if (c != '\'' && c != '`' && c != '*' && c != ';' && static_cast<unsigned char>(c) != 0xB1 &&
              static_cast<unsigned char>(c) != 0xBC && static_cast<unsigned char>(c) != 0xDB)
            f += c == '\xF1' ? '\xA5' : c;
        if (!f.empty() && static_cast<unsigned char>(f[0]) >= 0xA0) one.push_back(f);
      }
    }
    while (forms.size() < kForms) forms.push_back(one[forms.size() % one.size()]);
    wordFile = dir + "/words.txt";
    std::ofstream out(wordFile);
    for (const LegacyText& f : forms) out << utf8FromLegacy(f) << "\n";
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
