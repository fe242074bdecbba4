// A text file from elsewhere read line by line, each line ending at its own
// first CR LF, LF or CR (shell/line_reader.h), through a large buffer, so
// files of millions of lines stream without a system call per line.
#pragma once

#include <string>

#include "procs/text_encoding.h"
#include "shell/line_reader.h"

namespace lexmere::procs {

class TextLines {
 public:
  TextLines() = default;
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;
  ~TextLines();

  // false when the file cannot be opened for reading (or is a folder).
  bool open(const std::string& path);
  // open, the file read as the internal 8-bit text: a UTF-8 file is
  // converted whole (text_encoding.h), and sizes and offsets are those of
  // the converted text.
  bool open_internal(const std::string& path);
  // The encoding the file was found in (Internal after open).
  SourceEncoding encoding() const { return encoding_; }
  bool at_end() const { return pos_ >= size_; }
  // The next line without its line end; the line end goes to *ending when
  // asked ("" after a last line without one).
  std::string next(std::string* ending = nullptr);
  long position() const { return pos_; }
  // Moves to an offset (0 starts over).
  void seek(long pos) { pos_ = pos; }
  long size() const { return size_; }
  // Up to count bytes at offset, through the buffer.
  std::string read(long offset, long count);
  // The file's size without its trailing blanks, read from the end in
  // large pieces (never byte by byte: a file may end in megabytes of them).
  long size_without_trailing_blanks();

 private:
  int fd_ = -1;
  long size_ = 0;
  long pos_ = 0;
  std::string buffer_;
  long buffer_start_ = 0;
  bool whole_ = false;  // buffer_ holds the whole (converted) text
  SourceEncoding encoding_ = SourceEncoding::Internal;
  shell::ByteReader reader_;
};

}  // namespace lexmere::procs
