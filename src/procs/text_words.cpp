/*
 * Splits a text, read through a callback one chunk at a time, into words: next() scans byte by
 * byte through byte(), which fetches a new chunk whenever the offset leaves the one held.
 */
#include "procs/text_words.h"

namespace lexmere::procs {
namespace {

// Each refill asks the callback for this many bytes, starting at the byte that missed.
constexpr long kChunk = 64 * 1024;

bool ends_word(int c) { return c == '\r' || c == ' ' || c == '\n' || c == 0x1A; }

}  // namespace

int WordReader::byte(long offset) {
  if (offset < 0 || offset >= size_) return -1;
  // A miss reloads the buffer from offset itself, so a forward scan reads each chunk once.
  if (offset < buffer_start_ || offset >= buffer_start_ + static_cast<long>(buffer_.size())) {
    buffer_start_ = offset;
    buffer_ = read_(offset, kChunk);
    if (buffer_.empty()) return -1;
  }
  return static_cast<unsigned char>(buffer_[static_cast<size_t>(offset - buffer_start_)]);
}

std::string WordReader::next(long& offset, bool keep_hyphen) {
  std::string word;
  for (int c; (c = byte(offset)) >= 0;) {
    ++offset;
    if (ends_word(c)) {
      // The offset has already moved, so the separator that ends a word is consumed with it.
      if (!word.empty()) break;
      continue;
    }
    if (c == '-' && !keep_hyphen && (byte(offset) == '\r' || byte(offset) == '\n')) {
      // A line-end hyphen: the line end goes with it, CR LF as one.
      offset += byte(offset) == '\r' && byte(offset + 1) == '\n' ? 2 : 1;
      continue;
    }
    word += static_cast<char>(c);
  }
  return word;
}

}  // namespace lexmere::procs
