// Reading a text file line by line.
//
// read_line() is LXREADLINE's reader: a read takes a window of bytes (512 at
// first) at the current position. Within the window a CR LF anywhere is
// preferred to an earlier lone CR or LF (so files with mixed line ends are
// split at their CR LFs only); a CR LF whose CR is the window's last byte
// counts as one line end. Without a line end the window doubles, or the rest
// of the file is the last line. Scripts that read their own files rely on
// this; LXREADFILE reads the same way.
//
// read_line_to_first_end() is the reader of files from elsewhere (imports
// and converters): every line ends at its own first CR LF, LF or lone CR,
// so one stray CR or LF never joins or splits lines far from it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lexmere::shell {

// Reads up to count bytes at offset.
using ByteReader = std::function<std::string(long offset, long count)>;

// The line at pos in a file of size bytes; pos moves past its line end.
std::string read_line(const ByteReader& read, long& pos, long size);

// The line at pos up to its first line end; pos moves past that line end,
// which goes to *ending when asked ("" for a last line without one).
std::string read_line_to_first_end(const ByteReader& read, long& pos, long size, std::string* ending = nullptr);

// All lines of a file as read_line() gives them; false when it cannot be
// opened for reading.
bool read_text_lines(const std::string& path, std::vector<std::string>& lines);

// All lines of a file from elsewhere (a configuration, a data file of the
// installation) as read_line_to_first_end() gives them; false when it
// cannot be opened for reading.
bool read_outside_text_lines(const std::string& path, std::vector<std::string>& lines);

}  // namespace lexmere::shell
