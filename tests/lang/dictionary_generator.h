// Writes dictionary installations for the tests from one list of entries
// (tests/fixtures/lang/lemmas.txt): the same entries in the one-file layout
// (NEW) and in the per-letter layouts (OLD, STANDARD), with the header files
// that index them.
//
// A file is cut into blocks of 2000 bytes; an entry belongs to the block
// that holds the CR in front of it, and a block's header word is the
// headword of the last entry that belongs to it. In the one-file layout a
// block goes to the header line of its header word's letter, so the first
// entries of a letter may lie in the last block of the letter before; the
// lookup reaches them through the rule "past the line's last header word,
// the next line's first block". In OLD the second "п" file has no header
// line of its own (line 17 is "р"'s): its words are read from its first
// block.
#pragma once

#include <string>
#include <vector>

#include "lang/dictionary_entry.h"
#include "lang/dictionary_installation.h"

namespace lang::test {

struct LemmaList {
  std::vector<LegacyText> russian, english;  // entry lines, legacy code page
};

// UTF-8 (ASCII and Cyrillic) to the legacy code page, a combining acute
// (grave) accent after a vowel making it the primary (secondary) stressed
// vowel; throws on any other character.
LegacyText legacyFromUtf8(std::string_view utf8);

// Reads a list: "#" comments, "[russian]" and "[english]" sections, a TAB
// standing for the byte 0x04 before a translation.
LemmaList readLemmaList(const std::string& path);

// Writes the installation into dir (which must exist). Throws
// std::runtime_error when an entry cannot be placed (a block without any
// entry start, an English word beyond "z" in the one-file layout).
void writeInstallation(const std::string& dir, DictionaryFormat format, const LemmaList& list);

// A private temporary folder, removed with its files when the object dies.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, std::string_view content);

}  // namespace lang::test
