// The installed morphological dictionaries: which layout is installed, the
// file of a word's letter group, the header tables and the lookup of a
// word's entries.
//
// Every file lives in the dictionary directory (the configuration key
// DICTIONARY). Three layouts exist:
//
//                        NEW                  OLD and STANDARD
//   Russian dictionary   "dict_ru.dct"        "z_" + decimal code of the first
//                                             letter ("z_160" for "а"); "п"
//                                             (175) is split, words sorting
//                                             after "пообвиснуть" are in
//                                             "z_175a"
//   English dictionary   "dict_eng.dct"       "m_" + first letter; every first
//                                             byte above "z" in "m_z"
//   Russian header       "r_header", 29 lines "headers", 30 lines
//   English header       "e_header", 26 lines "m_header", 26 lines
//   block address        from the header      (block - 1) x 2000 in the
//                        table                letter's file
//
// The layout is decided once: "dict_ru.dct" present means NEW; else
// "z_164" present means OLD when its first 10 bytes hold "ребенок" and
// STANDARD when not; else nothing is installed.
//
// Russian letter groups (the CP866 code of the first letter; capitals never
// reach the lookup):
//
//   first letter        NEW line      OLD line       STANDARD line
//   "а" (160)-"о" (174) code - 159    code - 159     code - 159
//   "п" (175)           16            16, "175a": 17 16, "175a": 17
//   "р" (224)-"щ" (233) code - 207    code - 207     code - 206
//   "ъ" (234)-"я" (239) code - 210    code - 210     code - 209
//
// No headword begins with "ъ", "ы" or "ь": their lines coincide with those
// of other letters. In OLD the second "п" file shares line 17 with "р".
// English header lines are indexed by letter: line = first byte - 96; in
// OLD and STANDARD a line above 26 becomes line 1 with the file "m_z".
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lang/dictionary_headers.h"
#include "lang/legacy_text.h"

namespace lang {

enum class DictionaryFormat { None, New, Old, Standard };
enum class DictionaryLanguage { Russian, English };

const char* formatName(DictionaryFormat f);  // "NEW", "OLD", "STANDARD", ""

// A dictionary file opened for reading.
class DictionaryFile {
 public:
  // Nothing when the file cannot be opened.
  static std::optional<DictionaryFile> open(const std::string& path);
  // Up to n bytes at the offset (fewer at the end of the file).
  LegacyText readAt(long offset, size_t n) const;

 private:
  explicit DictionaryFile(std::FILE* f) : file_(f, &std::fclose) {}
  std::shared_ptr<std::FILE> file_;
};

// A block read for a word: its offset and the 2500 bytes there.
struct DictionaryBlock {
  long offset = 0;
  LegacyText text;
};

enum class LookupStatus {
  NotInstalled,  // no dictionary: the analyser answers "INVALID"
  NoHeaders,     // header file missing or empty: no analysis
  Done,          // entries (possibly none) were looked up
};

struct LookupResult {
  LookupStatus status = LookupStatus::Done;
  std::vector<LegacyText> entries;
};

class DictionaryInstallation {
 public:
  explicit DictionaryInstallation(std::string directory);

  // The process's installation, in the directory of the configuration key
  // DICTIONARY; the layout and header tables of a directory are kept until
  // the process ends (a directory set anew in the configuration is read
  // from then on).
  static DictionaryInstallation& process();

  const std::string& directory() const { return dir_; }
  // directory + "/" + name; an existing file whose name differs only in
  // letter case is found too. Names are resolved once for the process.
  std::string path(const std::string& name) const;

  // TESTFORMAT: decides the layout on first call.
  DictionaryFormat format();
  bool installed() { return format() != DictionaryFormat::None; }

  struct LetterGroup {
    int line = 0;      // header line, 0 when the word has no letter group
    std::string file;  // full path of the dictionary file to open
  };
  // DICTINIT.
  LetterGroup letterGroup(LegacyView word, DictionaryLanguage lang);

  // The header table, loaded on first use; nullptr when the header file is
  // missing or empty (or nothing is installed).
  const HeaderTable* headers(DictionaryLanguage lang);

  // FINDOFFSET: the block of the line that can hold the word, read from the
  // open file.
  std::optional<DictionaryBlock> findBlock(const DictionaryFile& file, LegacyView word, DictionaryLanguage lang,
                                           int line);
  // OFFIND: the block offset without reading; 0 when the word belongs to
  // another letter group.
  long offsetInLine(LegacyView word, DictionaryLanguage lang, int line);

  // Every entry of the headword: letter group, block, entries. English
  // entries that run past the block are read on, up to the end of the file.
  LookupResult lookup(LegacyView word, DictionaryLanguage lang);

 private:
  std::string dir_;
  std::optional<DictionaryFormat> format_;
  std::optional<HeaderTable> russian_, english_;
  mutable std::map<std::string, std::string> resolved_;
};

}  // namespace lang
