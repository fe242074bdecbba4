/*
 * Builds the test lexicon's installations and holds the helpers the language tests share.
 * Lexicon::instance reads the lemma list once and writes a NEW and an OLD installation into its
 * own temporary directory. analyse and useLexiconForTheProcess open those directories through
 * instance(), so the lexicon always exists before they run. The text helpers convert legacy
 * single-byte text to UTF-8 or to dialect expressions, and runLxrun, shown and unshown carry
 * expressions to lxrun and bring its printed lines back. logDuring and useLexiconForTheProcess set
 * slots of the public CFG array, creating it when it is absent.
 */
#include "analyser_fixture.h"

#include <filesystem>
#include <set>

#include "../runtime/core/lxrun_process.h"
#include "lang/dictionary_entry.h"
#include "lang/lang.h"
#include "lang/stress.h"
#include "runtime/core/memvar.h"
#include "runtime/rdd/rdd.h"
#include "shell/cfg_slots.h"
#include "shell/log.h"

namespace lang::test {

namespace {

// The substring test also matches the mark inside a longer one such as "нсв", so entries of both
// aspects count as verbs.
bool isVerbEntry(const LegacyText& entry) { return parseRussianEntry(entry).grammar.find("св"_ru) != LegacyView::npos; }

// Keeps each headword once, in the order of its first entry in the list; the set only detects
// repeats and the vector keeps the order.
std::vector<LegacyText> headwordsOf(const LemmaList& list, bool verbs) {
  std::vector<LegacyText> out;
  std::set<LegacyText> seen;
  for (const LegacyText& e : list.russian) {
    if (isVerbEntry(e) != verbs) continue;
    LegacyText h(parseRussianEntry(e).headword);
    if (seen.insert(h).second) out.push_back(h);
  }
  return out;
}

}  // namespace

std::vector<LegacyText> Lexicon::headwords() const { return headwordsOf(list, false); }
std::vector<LegacyText> Lexicon::verbs() const { return headwordsOf(list, true); }

const Lexicon& Lexicon::instance() {
  // Built on the first call only, as a function-local static; the TempDir member keeps both
  // directories on disk until the program ends.
  static const std::unique_ptr<Lexicon> lex = [] {
    auto l = std::make_unique<Lexicon>();
    l->list = readLemmaList(LEXMERE_FIXTURES "/lang/lexicon.txt");
    for (DictionaryFormat f : {DictionaryFormat::New, DictionaryFormat::Old}) {
      // Each layout gets a subdirectory of root named by formatName; create_directory does not
      // fail when the directory already exists.
      std::string dir = l->root.file(formatName(f));
      std::filesystem::create_directory(dir);
      writeInstallation(dir, f, l->list);
      l->dirs[f] = dir;
    }
    return l;
  }();
  return *lex;
}

std::string utf8FromLegacy(LegacyView s) {
  std::string out;
  for (unsigned char c : s) {
    // Folding comes before the range mapping, so a stressed vowel converts like its plain letter.
    if (const StressedVowel* v = stressRow(c)) c = v->plain;
    if (c == 0xF1) c = 0xA5;
    char32_t cp = c;
    // Example: byte 0x85 gives 0x410 + 5 = 0x415, written below as 0xC0 | (0x415 >> 6) = 0xD0 and
    // 0x80 | 0x15 = 0x95.
    if (c >= 0x80 && c <= 0x9F) cp = 0x410 + (c - 0x80);
    else if (c >= 0xA0 && c <= 0xAF) cp = 0x430 + (c - 0xA0);
    else if (c >= 0xE0 && c <= 0xEF) cp = 0x440 + (c - 0xE0);
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800 && cp >= 0x400) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Every byte above 0x7F that falls outside the three ranges comes out as one '?'.
      out += '?';
    }
  }
  return out;
}

std::string utf8KeepingYo(LegacyView s) {
  std::string out;
  size_t from = 0;
  // Converts each run between yo letters through utf8FromLegacy and writes each yo as "ё"; from
  // marks the start of the next run not yet converted.
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<uchar>(s[i]);
    bool displayYo = c == cp866::kIe && i + 1 < s.size() && static_cast<uchar>(s[i + 1]) == kDisplayYo;
    if (c != cp866::kYo && c != kLegacyYo && !displayYo) continue;
    out += utf8FromLegacy(s.substr(from, i - from)) + "ё";
    // The display notation takes two bytes, the letter and kDisplayYo, so the second is skipped as
    // well.
    i += displayYo ? 1 : 0;
    from = i + 1;
  }
  return out + utf8FromLegacy(s.substr(from));
}

// Only kLegacyYo bytes change; every other byte, stress marks included, is copied unchanged.
LegacyText plusNotation(LegacyView expected) {
  LegacyText out(expected);
  for (char& c : out)
    if (static_cast<uchar>(c) == kLegacyYo) c = static_cast<char>(cp866::kYo);
  return out;
}

AnalyserResult analyse(DictionaryFormat format, LegacyView word, OutputMode mode, LegacyView separator,
                       bool paradigms) {
  // One installation object per layout, as the process keeps one.
  static std::map<DictionaryFormat, std::unique_ptr<DictionaryInstallation>> installs;
  auto& inst = installs[format];
  // Created on the first call for a format from the lexicon's directory; later calls reuse it, so
  // any state it keeps carries over between tests.
  if (!inst) inst = std::make_unique<DictionaryInstallation>(Lexicon::instance().dirs.at(format));
  AnalyserRequest r;
  r.word = LegacyText(word);
  r.mode = mode;
  r.separator = LegacyText(separator);
  r.paradigms = paradigms;
  return analyseWord(r, *inst);
}

// Example: "Ns сто'л; Gs стола//столу" gives (Ns, стол), (Gs, стола), (Gs, столу).
std::vector<ParadigmForm> readParadigmText(LegacyView text) {
  std::vector<ParadigmForm> out;
  for (size_t p = 0; p < text.size();) {
    size_t e = text.find("; ", p);
    if (e == LegacyView::npos) e = text.size();
    LegacyView slot = text.substr(p, e - p);
    // Skips the "; " separator; after the last slot p lands past size() and the loop ends.
    p = e + 2;
    size_t blank = slot.find(' ');
    // A slot without a blank cannot be split into a code and its forms, so it is dropped.
    if (blank == LegacyView::npos) continue;
    std::string code(slot.substr(0, blank));
    LegacyView forms = slot.substr(blank);
    while (forms.starts_with(" ")) forms.remove_prefix(1);
    // The <= makes an empty forms part, or one that ends in "//", still yield one empty form.
    for (size_t q = 0; q <= forms.size();) {
      size_t f = forms.find("//", q);
      if (f == LegacyView::npos) f = forms.size();
      LegacyText v;
      for (unsigned char c : forms.substr(q, f - q)) {
        if (c == '\'' || c == '`' || c == kDisplayPrimary || c == kDisplaySecondary || c == kDisplayYo) continue;
        v += static_cast<char>(c == 0xF1 ? 0xA5 : c);
      }
      out.push_back({code, v});
      q = f + 2;
    }
  }
  return out;
}

// The log points at a fresh temporary directory only while the action runs. log_flush must come
// before the files are read, and the path is reset before the TempDir removes the directory.
std::string logDuring(const std::function<void()>& action) {
  TempDir logs;
  // A missing or non-array CFG is replaced by a public 35-element array before any slot is set.
  if (!xb::memvar::find("CFG") || !xb::memvar::find("CFG")->value.isArray())
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
  lexmere::shell::cfg_set(lexmere::shell::CFG_LOGPATH, xb::Item::string(logs.path()));
  action();
  lexmere::shell::log_flush();
  std::string log;
  // Appends every file the log wrote, in whatever order the directory iterator yields them.
  for (const auto& f : std::filesystem::directory_iterator(logs.path())) log += readFile(f.path());
  lexmere::shell::cfg_set(lexmere::shell::CFG_LOGPATH, xb::Item());
  return log;
}

bool useLexiconForTheProcess() {
  prepareRuntime();
  if (!xb::memvar::find("CFG") || !xb::memvar::find("CFG")->value.isArray())
    xb::memvar::declarePublic("CFG")->value = xb::Item::array(35);
  const std::string& dir = Lexicon::instance().dirs.at(DictionaryFormat::New);
  lexmere::shell::cfg_set(lexmere::shell::CFG_DICTIONARY, xb::Item::string(dir));
  // Answers true only when the process's installation now reads the lexicon's NEW directory.
  return DictionaryInstallation::process().directory() == dir;
}

// Example: bytes 97 and 98 give "CHR(97)+CHR(98)"; an empty text gives the literal "" because it
// would produce no CHR term.
std::string chrs(LegacyView s) {
  if (s.empty()) return "\"\"";
  std::string out;
  for (unsigned char c : s) {
    if (!out.empty()) out += "+";
    out += "CHR(" + std::to_string(c) + ")";
  }
  return out;
}

std::vector<std::string> runLxrun(const std::string& config, const std::vector<std::string>& expressions) {
  std::vector<std::string> args{"/C", config};
  for (const std::string& e : expressions) {
    args.push_back("-e");
    args.push_back(e);
  }
  // EXPECT_EQ does not stop the test, so the lines printed so far are still returned after a bad
  // status.
  lxtest::LxrunResult r = lxtest::runLxrun(args);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> lines;
  // Splits at '\n' only; a final newline adds no empty line, so "a\nb\n" gives "a" and "b".
  for (size_t p = 0; p < r.out.size();) {
    size_t e = r.out.find('\n', p);
    if (e == std::string::npos) e = r.out.size();
    lines.push_back(r.out.substr(p, e - p));
    p = e + 1;
  }
  return lines;
}

std::string shown(const std::string& expression) {
  return "STRTRAN(STRTRAN(" + expression + ", CHR(13), '<CR>'), CHR(10), '<LF>')";
}

std::string unshown(std::string line) {
  // Each marker is replaced wherever it occurs, <CR> before <LF>.
  for (auto [from, to] : {std::pair<std::string, std::string>{"<CR>", "\r"}, {"<LF>", "\n"}})
    for (size_t at; (at = line.find(from)) != std::string::npos;) line.replace(at, from.size(), to);
  return line;
}

void prepareRuntime() {
  // The lambda runs on the first call only, so the driver and the language functions are
  // registered once per process.
  static bool done = [] {
    xb::registerRdd();
    registerLang();
    return true;
  }();
  (void)done;
}

}  // namespace lang::test
