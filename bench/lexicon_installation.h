// The test lexicon as a one-file dictionary installation filled to full
// size with synthetic headwords, and the forms its paradigms generate: the
// material of the analyser's benchmarks.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "lang/dictionary_entry.h"
#include "lang/word_analyser.h"

namespace bench_lexicon {

using lang::LegacyText;
using lang::LegacyView;

// Finds the source root two folders above this header's path. A relative path is first resolved
// against the folder two levels above the running executable, read through /proc/self/exe, so this
// depends on that link existing.
inline std::filesystem::path sourceRoot() {
  std::filesystem::path file(__FILE__);
  if (file.is_relative())  // compiled from the build folder
    file = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / file;
  return file.parent_path().parent_path();
}

// ASCII bytes are copied except tab, which becomes 0x04. Any other byte is taken as the lead of a
// two-byte sequence. Only three code point ranges give a byte; all others are dropped.
inline LegacyText legacyFromUtf8(std::string_view s) {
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
    // For example, U+0432 lies in the first range and gives 0xA0 + 2 = 0xA2.
    if (cp >= 0x430 && cp <= 0x43F) out += static_cast<char>(0xA0 + (cp - 0x430));
    else if (cp >= 0x440 && cp <= 0x44F) out += static_cast<char>(0xE0 + (cp - 0x440));
    else if (cp >= 0x410 && cp <= 0x42F) out += static_cast<char>(0x80 + (cp - 0x410));
  }
  return out;
}

// Only bytes 0xA0–0xAF and 0xE0–0xEF are mapped back to code points; any other byte of 0x80 or
// above is written as the two-byte UTF-8 of its own value.
inline std::string utf8FromLegacy(LegacyView s) {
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
inline std::vector<LegacyText> lexiconEntries() {
  // A fixture that cannot be opened gives an empty list. Lines before the first section header are
  // skipped, because russian starts false.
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
inline void writeInstallation(const std::string& dir, std::vector<LegacyText> entries) {
  // The stable sort keeps entries with equal headwords in input order; each comparison parses both
  // entries again.
  std::stable_sort(entries.begin(), entries.end(), [](const LegacyText& a, const LegacyText& b) {
    return lang::parseRussianEntry(a).headword < lang::parseRussianEntry(b).headword;
  });
  std::string dict;
  std::map<long, LegacyText> lastOfBlock;
  for (const LegacyText& e : entries) {
    // The block is computed before the entry is appended, so an entry counts for the block where
    // it starts. For example, an entry appended at size 3990 belongs to block 1 even if it runs
    // past 4000.
    long block = static_cast<long>(dict.size()) / 2000;
    dict += "\r\n" + e;
    lastOfBlock[block] = LegacyText(lang::parseRussianEntry(e).headword);
  }
  std::vector<std::string> lines(29);
  for (const auto& [block, word] : lastOfBlock) {
    unsigned char b = static_cast<unsigned char>(word[0]);
    // Maps the headword's first byte to a header line from 1 to 29. For example, 160 gives 1, 175
    // gives 16, 224 gives 17 and 239 gives 29. A first byte outside these ranges would index
    // outside lines.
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

// Writes the lexicon's entries and `synthetic` made-up headwords (letters
// after a real first letter, none equal to a lemma) into dir; answers the
// lexicon's lemmas.
inline std::set<LegacyText> writeFullSizeInstallation(const std::string& dir, size_t synthetic) {
  std::vector<LegacyText> entries = lexiconEntries();
  std::set<LegacyText> lemmas;
  for (const LegacyText& e : entries) lemmas.insert(LegacyText(lang::parseRussianEntry(e).headword));
  // The fixed seed makes every run write the same synthetic headwords.
  std::mt19937 rng(7);
  const std::string first = "\xA0\xA1\xA2\xA3\xA4\xA5\xA6\xA7\xA8\xAA\xAB\xAC\xAD\xAE\xAF\xE0\xE1\xE2\xE3\xE4\xE5\xE6\xE7\xE8\xE9\xED\xEE\xEF";
  std::vector<LegacyText> all = entries;
  std::set<LegacyText> used = lemmas;
  // A word that clashes with a lemma or an earlier word is rejected by the set insert and drawn
  // again. Each word has 5 to 11 bytes.
  while (used.size() < lemmas.size() + synthetic) {
    LegacyText w(1, first[rng() % first.size()]);
    size_t n = 4 + rng() % 7;
    for (size_t i = 0; i < n; ++i) w += first[rng() % first.size()];
    if (!used.insert(w).second) continue;
    all.push_back(w + " 2 \xAC 1\xA0\x04synthetic");
  }
  writeInstallation(dir, all);
  return lemmas;
}

// Every form of the lemmas' paradigms, stress marks removed, "ё" read as "е".
inline std::vector<LegacyText> generatedForms(const std::set<LegacyText>& lemmas, lang::DictionaryInstallation& inst) {
  std::vector<LegacyText> one;
  for (const LegacyText& lemma : lemmas) {
    lang::AnalyserRequest r;
    r.word = lemma;
    r.mode = lang::OutputMode::Lines;
    r.separator = " ";
    r.paradigms = true;
    // Paradigms come back as text; only tokens containing ';' are taken as forms.
    std::string text = lang::analyseWord(r, inst).text;
    std::istringstream slots(text);
    for (std::string tok; slots >> tok;) {
      if (tok.find(';') == std::string::npos) continue;
      LegacyText f;
      // Each token is cut at "//" when present, otherwise its last character is dropped. The
      // listed mark bytes are then removed, and 0xF1 is replaced by 0xA5.
      for (char c : tok.substr(0, tok.find("//") == std::string::npos ? tok.size() - 1 : tok.find("//")))
        if (c != '\'' && c != '`' && c != '*' && c != ';' && static_cast<unsigned char>(c) != 0xB1 &&
            static_cast<unsigned char>(c) != 0xBC && static_cast<unsigned char>(c) != 0xDB)
          f += c == '\xF1' ? '\xA5' : c;
      // Only forms whose first byte is 0xA0 or above are kept; duplicates across lemmas are not
      // removed.
      if (!f.empty() && static_cast<unsigned char>(f[0]) >= 0xA0) one.push_back(f);
    }
  }
  return one;
}

}  // namespace bench_lexicon
