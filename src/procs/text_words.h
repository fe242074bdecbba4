// Reading a plain text word by word (READWORD): words end at blanks, CR, LF
// and 0x1A; a hyphen at a line end joins the two halves of a word.
#pragma once

#include <functional>
#include <string>

namespace lexmere::procs {

class WordReader {
 public:
  // Up to count bytes of the text at offset (fewer at its end).
  using ReadAt = std::function<std::string(long offset, long count)>;
  WordReader(ReadAt read, long size) : read_(std::move(read)), size_(size) {}

  // The word at offset, which moves past it and the byte that ended it.
  // Separators before the word are skipped; a "-" directly followed by a
  // line end (CR LF, CR or LF) is dropped with the line end unless
  // keep_hyphen. Empty at the end of the text.
  std::string next(long& offset, bool keep_hyphen = false);

 private:
  // The byte at offset; -1 past the end.
  int byte(long offset);

  ReadAt read_;
  long size_;
  std::string buffer_;
  long buffer_start_ = 0;
};

}  // namespace lexmere::procs
