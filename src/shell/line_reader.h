// Reading a text file line by line the way LXREADLINE does.
//
// A read takes a window of bytes (512 at first) at the current position.
// Within the window a CR LF anywhere is preferred to an earlier lone CR or
// LF (so files with mixed line ends are split at their CR LFs only); a CR
// LF whose CR is the window's last byte counts as one line end. Without a
// line end the window doubles, or the rest of the file is the last line.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace lexmere::shell {

// Reads up to count bytes at offset.
using ByteReader = std::function<std::string(long offset, long count)>;

// The line at pos in a file of size bytes; pos moves past its line end.
std::string read_line(const ByteReader& read, long& pos, long size);

// All lines of a file; false when it cannot be opened for reading.
bool read_text_lines(const std::string& path, std::vector<std::string>& lines);

}  // namespace lexmere::shell
