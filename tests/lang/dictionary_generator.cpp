/*
 * Writes dictionary installations for the tests from a lemma list. readLemmaList turns the UTF-8
 * list into legacy byte entries. writeInstallation sorts the entries by headword and lays them out
 * either as one Russian and one English file (NEW) or as one file per first letter. Each file is
 * cut into 2000-byte blocks, and a header text records, line by line, the headword of the last
 * entry that starts in each block. TempDir, readFile and writeFile supply the directories and the
 * binary file I/O the fixtures use.
 */
#include "dictionary_generator.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>

#include "lang/stress.h"

namespace lang::test {

namespace {

constexpr size_t kBlock = 2000;
constexpr std::string_view kLastWordOfFirstPe = "пообвиснуть"_ru;

// When there is no blank, the whole entry is the headword.
LegacyView headwordOf(LegacyView entry) { return entry.substr(0, entry.find(' ')); }

std::vector<LegacyText> sortedByHeadword(std::vector<LegacyText> entries) {
  // The sort is stable, so entries sharing a headword keep their order in the list.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const LegacyText& a, const LegacyText& b) { return headwordOf(a) < headwordOf(b); });
  return entries;
}

// One dictionary file: its bytes and the header word of every block.
struct LaidOut {
  LegacyText content;
  std::vector<LegacyText> headerWords;
};

LaidOut layOut(const std::vector<LegacyText>& entries, LegacyView prefix = {}) {
  LaidOut f;
  f.content = prefix;
  std::vector<LegacyText> words;
  for (const LegacyText& e : entries) {
    // Every entry starting in a block overwrites words[block], so each block ends up with its last
    // one. Example: entries of 1500 and 700 bytes start at 0 and 1502, both in block 0, and the
    // file grows to 2204 bytes.
    size_t block = f.content.size() / kBlock;
    if (words.size() <= block) words.resize(block + 1);
    words[block] = headwordOf(e);
    f.content += "\r\n" + e;
  }
  // Rounds up to whole blocks; in the example 2204 bytes give two blocks, and block 1 holds no
  // entry start, so the check below throws.
  words.resize((f.content.size() + kBlock - 1) / kBlock);
  for (const LegacyText& w : words)
    if (w.empty()) throw std::runtime_error("a block holds no start of an entry");
  f.headerWords = std::move(words);
  return f;
}

int russianLine(DictionaryFormat format, LegacyView headword) {
  int b = static_cast<unsigned char>(headword[0]);
  bool standard = format == DictionaryFormat::Standard;
  if (b >= 160 && b <= 174) return b - 159;
  if (b == 175) return format != DictionaryFormat::New && headword > kLastWordOfFirstPe ? 17 : 16;
  if (b >= 224 && b <= 233) return standard ? b - 206 : b - 207;
  if (b >= 234 && b <= 239) return standard ? b - 209 : b - 210;
  // Any other first byte throws.
  throw std::runtime_error("a Russian headword that starts with no small letter");
}

std::string russianFile(LegacyView headword) {
  int b = static_cast<unsigned char>(headword[0]);
  // Example: byte 170 gives "z_170"; headwords with byte 175 after kLastWordOfFirstPe go to the
  // second file.
  if (b == 175 && headword > kLastWordOfFirstPe) return "z_175a";
  return "z_" + std::to_string(b);
}

// Example: 'a' (97) gives 1 and 'z' gives 26; other bytes fall outside 1–26.
int englishLine(LegacyView headword) { return static_cast<unsigned char>(headword[0]) - 96; }

// Every word is followed by a blank, and every line ends in CRLF, empty lines included.
LegacyText headerText(const std::vector<std::vector<LegacyText>>& lines) {
  LegacyText t;
  for (const auto& line : lines) {
    for (const LegacyText& w : line) t += w + " ";
    t += "\r\n";
  }
  return t;
}

void writeOneFileLayout(const std::string& dir, const LemmaList& list) {
  LaidOut ru = layOut(sortedByHeadword(list.russian));
  // Holds 29 lines, the highest value russianLine returns outside the Standard layout.
  std::vector<std::vector<LegacyText>> ruLines(29);
  for (const LegacyText& w : ru.headerWords) ruLines[russianLine(DictionaryFormat::New, w) - 1].push_back(w);
  writeFile(dir + "/dict_ru.dct", ru.content);
  writeFile(dir + "/r_header", headerText(ruLines));

  LaidOut en = layOut(sortedByHeadword(list.english));
  std::vector<std::vector<LegacyText>> enLines(26);
  for (const LegacyText& w : en.headerWords) {
    int line = englishLine(w);
    if (line < 1 || line > 26) throw std::runtime_error("an English headword outside a-z in the one-file layout");
    enLines[line - 1].push_back(w);
  }
  writeFile(dir + "/dict_eng.dct", en.content);
  writeFile(dir + "/e_header", headerText(enLines));
}

void writePerLetterLayout(const std::string& dir, DictionaryFormat format, const LemmaList& list) {
  std::map<std::string, std::vector<LegacyText>> files;  // file name -> entries
  // Files fill in headword order, so each file's entries stay sorted.
  for (const LegacyText& e : sortedByHeadword(list.russian)) files[russianFile(headwordOf(e))].push_back(e);
  // Lines in the order of their letters, so that in OLD "р" takes line 17
  // after the second "п" file.
  std::vector<std::pair<LegacyText, std::string>> byLetter;
  for (const auto& [name, entries] : files) byLetter.emplace_back(LegacyText(headwordOf(entries.front())), name);
  std::sort(byLetter.begin(), byLetter.end());
  std::vector<std::vector<LegacyText>> ruLines(30);
  for (const auto& [first, name] : byLetter) {
    // In OLD the file z_164 begins with this marker, which layOut counts in its block offsets.
    LegacyText marker = format == DictionaryFormat::Old && name == "z_164" ? "\r\n" + LegacyText("ребенок"_ru) : "";
    LaidOut f = layOut(files[name], marker);
    writeFile(dir + "/" + name, f.content);
    // The line is chosen from the file's first headword, so in OLD the second file for byte 175
    // gets its own line; the file's block words replace the line instead of adding to it.
    ruLines[russianLine(format, first) - 1] = f.headerWords;
  }
  // OLD always gets a z_164 file, holding only the marker when the list has no such entries.
  if (format == DictionaryFormat::Old && !files.count("z_164"))
    writeFile(dir + "/z_164", "\r\n" + LegacyText("ребенок"_ru));
  writeFile(dir + "/headers", headerText(ruLines));

  std::map<std::string, std::vector<LegacyText>> enFiles;
  for (const LegacyText& e : sortedByHeadword(list.english)) {
    char c = e[0];
    // English files are named by their first byte, and bytes above 'z' share m_z.
    enFiles[std::string("m_") + (static_cast<unsigned char>(c) > 'z' ? 'z' : c)].push_back(e);
  }
  std::vector<std::vector<LegacyText>> enLines(26);
  for (const auto& [name, entries] : enFiles) {
    LaidOut f = layOut(entries);
    writeFile(dir + "/" + name, f.content);
    enLines[name[2] - 'a'] = f.headerWords;
  }
  writeFile(dir + "/m_header", headerText(enLines));
}

}  // namespace

// Example: "е" arrives as D0 B5, giving (0x10 << 6) | 0x35 = 0x435 and the byte 0xA0 + 5 = 0xA5.
LegacyText legacyFromUtf8(std::string_view s) {
  LegacyText out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    // A combining acute or grave accent stresses the vowel before it.
    if (b == 0xCC && i + 1 < s.size() && (s[i + 1] == '\x81' || s[i + 1] == '\x80') && !out.empty() &&
        isVowel(static_cast<uchar>(out.back()))) {
      auto v = static_cast<uchar>(out.back());
      out.back() = static_cast<char>(s[i + 1] == '\x81' ? primaryStressed(v) : secondaryStressed(v));
      i += 2;
      continue;
    }
    // Only two-byte sequences are accepted; continuation bytes, three- or four-byte leads and a
    // sequence cut off at the end throw, as does a combining mark that follows no vowel.
    if ((b & 0xE0) != 0xC0 || i + 1 >= s.size()) throw std::runtime_error("not Cyrillic UTF-8");
    unsigned cp = (b & 0x1F) << 6 | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    i += 2;
    if (cp >= 0x410 && cp <= 0x42F)
      out += static_cast<char>(0x80 + cp - 0x410);
    else if (cp >= 0x430 && cp <= 0x43F)
      out += static_cast<char>(0xA0 + cp - 0x430);
    else if (cp >= 0x440 && cp <= 0x44F)
      out += static_cast<char>(0xE0 + cp - 0x440);
    else if (cp == 0x451)
      out += static_cast<char>(0xB5);  // "ё": the legacy stressed "ё", as in the dictionaries
    else
      throw std::runtime_error("a character outside the legacy code page");
  }
  return out;
}

LemmaList readLemmaList(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  LemmaList list;
  // Lines before the first section header are skipped, and a repeated header appends to the same
  // section.
  std::vector<LegacyText>* section = nullptr;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line == "[russian]") {
      section = &list.russian;
    } else if (line == "[english]") {
      section = &list.english;
    } else if (section) {
      // Tabs are replaced before conversion, so legacyFromUtf8 handles kTranslationMark like any
      // other byte of the line.
      std::replace(line.begin(), line.end(), '\t', kTranslationMark);
      section->push_back(legacyFromUtf8(line));
    }
  }
  return list;
}

// NEW gets the one-file layout, None gets nothing, and every other format gets the per-letter
// layout.
void writeInstallation(const std::string& dir, DictionaryFormat format, const LemmaList& list) {
  if (format == DictionaryFormat::New)
    writeOneFileLayout(dir, list);
  else if (format != DictionaryFormat::None)
    writePerLetterLayout(dir, format, list);
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "lang_test_XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the buffer itself, which is why tmpl is kept as the path
  // afterwards.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Removal errors go into ec and are ignored, so the destructor does not throw.
  std::filesystem::remove_all(path_, ec);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Binary mode keeps the CR bytes that the layouts and header texts contain.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The check comes after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace lang::test
