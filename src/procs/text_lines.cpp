#include "procs/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/rdd/path_util.h"

namespace lexmere::procs {
namespace {

constexpr long kBufferSize = 1 << 20;
// How much of the old buffer a refill keeps before the offset asked for.
constexpr long kKeptBehind = 64 << 10;

}  // namespace

TextLines::~TextLines() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextLines::open(const std::string& path) {
  const std::string found = xb::rdd::findExisting(xb::rdd::normalisePath(path));
  fd_ = ::open(found.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st;
  if (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = static_cast<long>(st.st_size);
  reader_ = [this](long offset, long count) { return read(offset, count); };
  return true;
}

bool TextLines::open_internal(const std::string& path) {
  if (!open(path)) return false;
  encoding_ = source_encoding_of(reader_, size_);
  if (encoding_ == SourceEncoding::Internal) return true;
  std::string converted = internal_text(read(0, size_), encoding_);
  buffer_ = std::move(converted);
  buffer_start_ = 0;
  size_ = static_cast<long>(buffer_.size());
  whole_ = true;
  return true;
}

std::string TextLines::read(long offset, long count) {
  count = std::max(0L, std::min(count, size_ - offset));
  if (whole_) return count > 0 ? buffer_.substr(static_cast<size_t>(offset), static_cast<size_t>(count)) : std::string();
  const long buffered_end = buffer_start_ + static_cast<long>(buffer_.size());
  if (offset < buffer_start_ || offset + count > buffered_end) {
    // A reader that looks past the end of the buffer often steps back a
    // little next (READBUFF looks for the line end after a piece, then
    // reads the piece): when the offset is at or a little past the old
    // buffer, the new one begins a little before it, or each piece across
    // the end would read the file twice over.
    const bool forward = offset >= buffer_start_ && offset <= buffered_end + kKeptBehind;
    const long start = forward ? std::max(buffer_start_, offset - kKeptBehind) : offset;
    // A small file is not given a buffer of the full size.
    buffer_.resize(static_cast<size_t>(std::max(offset - start + count, std::min(kBufferSize, size_ - start))));
    size_t got = 0;
    while (got < buffer_.size()) {
      const ssize_t n = ::pread(fd_, buffer_.data() + got, buffer_.size() - got, start + static_cast<long>(got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    buffer_.resize(got);
    buffer_start_ = start;
    if (static_cast<long>(got) <= offset - start) return std::string();  // the file was cut short under us
    count = std::min(count, static_cast<long>(got) - (offset - start));
  }
  return buffer_.substr(static_cast<size_t>(offset - buffer_start_), static_cast<size_t>(count));
}

long TextLines::size_without_trailing_blanks() {
  long end = size_;
  while (end > 0) {
    const long from = std::max(0L, end - kBufferSize);
    const std::string tail = read(from, end - from);
    const size_t keep = tail.find_last_not_of(' ');
    if (keep != std::string::npos) return from + static_cast<long>(keep) + 1;
    if (tail.empty()) break;  // the file was cut short under us
    end = from;
  }
  return 0;
}

std::string TextLines::next(std::string* ending) {
  return shell::read_line_to_first_end(reader_, pos_, size_, ending);
}

}  // namespace lexmere::procs
