/*
 * Splits a file into lines through a ByteReader that returns up to a given number of bytes at an
 * offset, so both line readers work on any byte source. Each reader reads a 512-byte window at pos
 * and looks for a line end. Without one, it doubles the window until the window reaches the file's
 * end. pos ends past the line end it used. read_lines_with opens the file, wraps pread in a
 * ByteReader and calls one reader until pos reaches the file size.
 */
#include "shell/line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/paths.h"

namespace lexmere::shell {

std::string read_line(const ByteReader& read, long& pos, long size) {
  long window = 512;
  while (true) {
    std::string bytes = read(pos, window);
    // Any CR LF in the window wins over an earlier lone CR or LF: for "a\rb\r\nc" the line is
    // "a\rb" and pos moves by 5.
    size_t end = bytes.find("\r\n");
    size_t skip = 2;
    if (end == std::string::npos) {
      skip = 1;
      end = bytes.find('\r');
      if (end == std::string::npos) end = bytes.find('\n');
      // A CR that ends the window may be the first half of a CR LF.
      if (end != std::string::npos && bytes[end] == '\r' && end + 1 == bytes.size() && pos + static_cast<long>(end) + 1 < size) {
        // Reached only when a lone CR is the window's last byte and the file goes on; one more
        // byte tells whether it is really a CR LF.
        std::string next = read(pos + static_cast<long>(end) + 1, 1);
        if (next == "\n") skip = 2;
      }
    }
    if (end != std::string::npos) {
      pos += static_cast<long>(end + skip);
      return bytes.substr(0, end);
    }
    // No line end in the window. When the window already covers the file's end, or the read
    // returned nothing, the rest is the last line. An empty read sets pos to size so the caller's
    // loop stops.
    if (pos + window >= size || bytes.empty()) {
      pos += static_cast<long>(bytes.size());
      if (bytes.empty()) pos = size;
      return bytes;
    }
    window *= 2;
  }
}

// Stops at the first CR or LF, whichever comes first: "a\rb\r\nc" gives "a", then "b", then "c".
std::string read_line_to_first_end(const ByteReader& read, long& pos, long size, std::string* ending) {
  long window = 512;
  while (true) {
    std::string bytes = read(pos, window);
    const size_t end = bytes.find_first_of("\r\n");
    if (end != std::string::npos) {
      size_t skip = 1;
      if (bytes[end] == '\r') {
        if (end + 1 < bytes.size()) {
          if (bytes[end + 1] == '\n') skip = 2;
        } else if (pos + static_cast<long>(end) + 1 < size && read(pos + static_cast<long>(end) + 1, 1) == "\n") {
          // The CR ends the window: its LF is read on its own.
          skip = 2;
        }
      }
      if (ending) ending->assign(bytes, end, skip);
      pos += static_cast<long>(end + skip);
      bytes.resize(end);
      return bytes;
    }
    if (pos + window >= size || bytes.empty()) {
      pos += static_cast<long>(bytes.size());
      if (bytes.empty()) pos = size;
      if (ending) ending->clear();
      return bytes;
    }
    window *= 2;
  }
}

namespace {

// Reads the lines of a file with one of the two line readers.
template <typename LineReader>
bool read_lines_with(const std::string& path, std::vector<std::string>& lines, LineReader read_one) {
  std::string found = path_find_existing(path);
  int fd = found.empty() ? -1 : ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return false;
  }
  long size = static_cast<long>(st.st_size);
  // pread does not move the descriptor's offset, so the look-ahead can read any position. A failed
  // or short read shortens the returned string.
  ByteReader reader = [fd](long offset, long count) {
    std::string buf(static_cast<size_t>(count), '\0');
    ssize_t n = ::pread(fd, buf.data(), buf.size(), offset);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
  };
  long pos = 0;
  while (pos < size) lines.push_back(read_one(reader, pos, size));
  ::close(fd);
  return true;
}

}  // namespace

bool read_text_lines(const std::string& path, std::vector<std::string>& lines) {
  return read_lines_with(path, lines, [](const ByteReader& r, long& pos, long size) { return read_line(r, pos, size); });
}

bool read_outside_text_lines(const std::string& path, std::vector<std::string>& lines) {
  return read_lines_with(path, lines,
                         [](const ByteReader& r, long& pos, long size) { return read_line_to_first_end(r, pos, size); });
}

}  // namespace lexmere::shell
