/*
 * Finds where new-format heap slots end in a buffer of heap bytes, and reads a heap in pieces cut
 * at those ends. findSeparator finds a 0x00 0x12 pair. heap_slot_trailer steps past pairs that lie
 * inside a record number and gives the trailer's index, and heap_slot_record reads the owner just
 * before that trailer. read_piece calls heap_slot_trailer again and again to cut a piece after its
 * last whole slot. The reader takes the heap's size once, at open, and read_piece never reads past
 * that end.
 */
#include "db/var_heap_scan.h"

#include <cstring>

#include "db/var_heap.h"

namespace lexmere::db {

namespace {

// The first separator (index of its 0x00) at or after from; npos when none.
size_t findSeparator(std::string_view bytes, size_t from) {
  // The search starts at from + 1, so the 0x00 before a found trailer mark always lies at or after
  // from; a mark with no 0x00 before it restarts the search just past it.
  while (from + 1 < bytes.size()) {
    const void* hit = std::memchr(bytes.data() + from + 1, VarHeap::kTrailerMark, bytes.size() - from - 1);
    if (!hit) return std::string_view::npos;
    size_t trailer = static_cast<size_t>(static_cast<const char*>(hit) - bytes.data());
    if (bytes[trailer - 1] == '\0') return trailer - 1;
    from = trailer;
  }
  return std::string_view::npos;
}

}  // namespace

size_t heap_slot_trailer(std::string_view bytes, size_t from, bool at_end) {
  // A slot holds at least its number and trailer.
  size_t sep = findSeparator(bytes, from + 3 < bytes.size() ? from + 3 : bytes.size());
  if (sep == std::string_view::npos) return sep;
  // Unless the bytes reach the heap's end, the pair and the four bytes after it must all be in the
  // buffer, so a later pair that would move the separator cannot be missing.
  if (!at_end && sep + 2 + 4 > bytes.size()) return std::string_view::npos;
  // A separator within the next four bytes: this one was inside the number.
  for (size_t next = sep + 4; next > sep; --next) {
    if (next + 1 < bytes.size() && bytes[next] == '\0' && bytes[next + 1] == static_cast<char>(VarHeap::kTrailerMark)) {
      sep = next;
      break;
    }
  }
  return sep + 1;
}

uint32_t heap_slot_record(std::string_view bytes, size_t trailer) {
  if (trailer < 4) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + trailer - 4);
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

std::unique_ptr<VarHeapReader> VarHeapReader::open(const std::string& path) {
  int err = 0;
  auto file = xb::rdd::DbFile::open(path, xb::rdd::DbFile::Mode::ReadOnly, &err);
  if (!file) return nullptr;
  auto r = std::unique_ptr<VarHeapReader>(new VarHeapReader);
  int64_t size = file->size();
  if (size < 0) return nullptr;
  r->size_ = static_cast<uint64_t>(size);
  unsigned char mark = 0;
  // A heap that is empty, or whose first byte cannot be read or is not 0x13, counts as old format.
  r->old_format_ = !(size > 0 && file->readAt(0, &mark, 1) && mark == VarHeap::kNewFormatMark);
  r->file_ = std::move(file);
  return r;
}

bool VarHeapReader::read_piece(uint64_t offset, size_t piece, std::string& out) {
  out.clear();
  if (offset >= size_) return true;
  size_t want = piece;
  while (true) {
    uint64_t left = size_ - offset;
    size_t n = left < want ? static_cast<size_t>(left) : want;
    out.resize(n);
    if (!file_->readAt(offset, out.data(), n)) return false;
    // A piece that reaches the end seen at open is returned whole, with no cut.
    bool atEnd = n == left;
    if (atEnd) return true;
    // Cut after the last whole slot.
    size_t end = std::string::npos;
    // Each pass starts just past the trailer found before, so end ends up just past the last whole
    // slot in the buffer.
    for (size_t from = 0;;) {
      size_t trailer = heap_slot_trailer(out, from, false);
      if (trailer == std::string::npos) break;
      end = trailer + 1;
      from = end;
    }
    if (end != std::string::npos) {
      out.resize(end);
      return true;
    }
    // Example: with a piece of 4,096 and a first slot of 10,000 bytes, reads of 4,096 and 8,192
    // bytes find no trailer. The third read, of 16,384 bytes (or up to the end), holds the slot.
    want *= 2;  // a slot longer than the piece
  }
}

}  // namespace lexmere::db
