/*
 * Keeps the dictionary block a Russian analysis works on and moves it from candidate to candidate.
 * open() sets the letter group's file, header line and the block for the word. locate() then asks
 * offsetInLine for each candidate, and it rereads the block or switches group only when the offset
 * changes. holds() searches whatever text is current, and fix() pins a caller's text, so locate()
 * does nothing until the next open().
 */
#include "lang/dictionary_cursor.h"

#include "lang/dictionary_headers.h"

namespace lang {

namespace {
constexpr DictionaryLanguage kRu = DictionaryLanguage::Russian;
}

DictionaryCursor::OpenResult DictionaryCursor::open(LegacyView word) {
  // Reset before any early return, so a failed open leaves an empty, unfixed cursor, and a cursor
  // fixed for one word reads again for the next.
  fixed_ = false;
  text_.clear();
  if (!inst_->headers(kRu)) return OpenResult::NoHeaders;
  DictionaryInstallation::LetterGroup g = inst_->letterGroup(word, kRu);
  if (g.line == 0) return OpenResult::NoFile;
  file_ = DictionaryFile::open(g.file);
  if (!file_) return OpenResult::NoFile;
  fileName_ = g.file;
  line_ = g.line;
  std::optional<DictionaryBlock> b = inst_->findBlock(*file_, word, kRu, line_);
  if (!b) return OpenResult::NoHeaders;
  offset_ = b->offset;
  text_ = std::move(b->text);
  return OpenResult::Opened;
}

void DictionaryCursor::fix(LegacyText text) {
  fixed_ = true;
  text_ = std::move(text);
}

void DictionaryCursor::read(long offset) {
  offset_ = offset;
  text_ = file_ ? file_->readAt(offset, kBlockRead) : LegacyText();
}

void DictionaryCursor::locate(LegacyView candidate) {
  if (fixed_ || candidate.empty() || line_ == 0) return;
  long off = inst_->offsetInLine(candidate, kRu, line_);
  // A nonzero offset lies on the current line; an offset equal to the one already read keeps the
  // block without a reread.
  if (off != 0) {
    if (off != offset_) read(off);
    return;
  }
  if (inst_->format() == DictionaryFormat::Old) {
    if (offset_ != 0) read(0);
    return;
  }
  DictionaryInstallation::LetterGroup g = inst_->letterGroup(candidate, kRu);
  if (g.line == 0) return;
  if (g.file != fileName_) {
    file_ = DictionaryFile::open(g.file);
    fileName_ = g.file;
  }
  line_ = g.line;
  if (!file_) {
    text_.clear();
    // -1 matches no offset that blockOffset gives, so the next located candidate always reads its
    // block.
    offset_ = -1;
    return;
  }
  std::optional<DictionaryBlock> b = inst_->findBlock(*file_, candidate, kRu, line_);
  offset_ = b ? b->offset : -1;
  text_ = b ? std::move(b->text) : LegacyText();
}

bool DictionaryCursor::holds(LegacyView headword) const {
  LegacyText key = "\r\n" + LegacyText(headword) + " ";
  return text_.find(key) != LegacyText::npos;
}

}  // namespace lang
