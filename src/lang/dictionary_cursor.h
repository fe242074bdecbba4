// The dictionary block an analysis works on, and how it follows the
// candidates of a word from block to block.
//
// The word's letter group is opened first and the block that can hold the
// word is read. Each further candidate is located by its block offset on the
// current header line (offsetInLine): the same offset keeps the block, another
// one reads the block there. An offset of 0 means the candidate belongs to
// another letter group: in NEW and STANDARD its group's file and line are
// taken (and kept for the rest of the word); OLD has no such switch and reads
// the block at offset 0 of the file already open.
//
// A cursor can also hold a fixed text (a user-dictionary text, or a
// dictionary line given by the caller): locating then never reads.
#pragma once

#include <optional>

#include "lang/dictionary_installation.h"
#include "lang/legacy_text.h"

namespace lang {

class DictionaryCursor {
 public:
  explicit DictionaryCursor(DictionaryInstallation& installation) : inst_(&installation) {}

  enum class OpenResult { Opened, NoFile, NoHeaders };
  // Opens the word's letter group and reads the word's block.
  OpenResult open(LegacyView word);
  // Replaces the block by a fixed text; locate() then keeps it.
  void fix(LegacyText text);
  bool fixed() const { return fixed_; }
  // Makes the block the one that can hold the candidate.
  void locate(LegacyView candidate);
  // Drops the open file (the analyser closes it before it returns).
  void close() { file_.reset(); }

  LegacyText& text() { return text_; }
  // Whether the block holds CR LF + headword + blank.
  bool holds(LegacyView headword) const;
  DictionaryInstallation& installation() { return *inst_; }

 private:
  void read(long offset);

  DictionaryInstallation* inst_;
  std::optional<DictionaryFile> file_;
  std::string fileName_;
  int line_ = 0;
  long offset_ = -1;
  bool fixed_ = false;
  LegacyText text_;
};

}  // namespace lang
