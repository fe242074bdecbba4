// Reading a heap file (var_heap.h) in file order, slot by slot, without the
// table: the full-text search and heap recovery walk it this way.
//
// Only a new-format heap can be walked: its slots end with the owning
// record's number (4 bytes, little-endian) and the trailer 0x12, so for
// records below 16,777,216 a slot ends with the two bytes 0x00 0x12, the
// separator. The same two bytes may stand inside a record number (record
// 4,608 is 00 12 00 00) or end a value that ends with 0x00 just before the
// number: a separator followed by another one within the next four bytes
// is part of the number, and the last of them is the real one. A value
// that itself holds 0x00 0x12 further inside cannot be told from a slot end;
// marked-up text never does. An old-format heap holds no record numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/rdd/db_file.h"

namespace lexmere::db {

// The largest record number a separator can end (below 2^24).
constexpr uint32_t kLastSeparatedRecord = 16777215;

// The index of the trailer byte of the slot that begins at `from` in bytes;
// npos when bytes holds no complete separator after from. Unless `at_end`
// says bytes reach the end of the heap, a separator whose four following
// bytes are not all in bytes is not taken (it might be part of a number).
size_t heap_slot_trailer(std::string_view bytes, size_t from, bool at_end);
// The record number stored just before a trailer.
uint32_t heap_slot_record(std::string_view bytes, size_t trailer);

// Reads a new-format heap in pieces that end with whole slots.
class VarHeapReader {
 public:
  static std::unique_ptr<VarHeapReader> open(const std::string& path);
  bool old_format() const { return old_format_; }
  uint64_t size() const { return size_; }
  // The first slot's offset.
  static constexpr uint64_t kFirstSlot = 1;
  // Reads from offset (a slot's start) up to `piece` bytes, cut after the
  // last whole slot in them; a slot longer than a piece is read whole.
  // Empty at or past the end; false when the file cannot be read.
  bool read_piece(uint64_t offset, size_t piece, std::string& out);

 private:
  std::unique_ptr<xb::rdd::DbFile> file_;
  uint64_t size_ = 0;
  bool old_format_ = true;
};

}  // namespace lexmere::db
