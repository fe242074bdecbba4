#include "procs/text_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/rdd/path_util.h"

namespace lexmere::procs {
namespace {

constexpr long kBufferSize = 1 << 20;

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
    // A small file is not given a buffer of the full size.
    buffer_.resize(static_cast<size_t>(std::max(count, std::min(kBufferSize, size_ - offset))));
    size_t got = 0;
    while (got < buffer_.size()) {
      const ssize_t n = ::pread(fd_, buffer_.data() + got, buffer_.size() - got, offset + static_cast<long>(got));
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    buffer_.resize(got);
    buffer_start_ = offset;
    count = std::min(count, static_cast<long>(got));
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
