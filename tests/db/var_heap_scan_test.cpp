/*
 * Checks the scan of a variable-length heap, where each slot is a value, then its record number in
 * four little-endian bytes, then the separator 0x12, as slotOf builds it. heap_slot_trailer finds
 * a slot's separator even when 0x12 appears inside the value or the record number, and
 * heap_slot_record reads the four bytes just before it. VarHeapReader opens a .var file and
 * read_piece returns pieces that end on whole slots, reading past the requested size when a single
 * slot is longer than that.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "db/var_heap_scan.h"

namespace lexmere::db {
namespace {

std::string le32(uint32_t v) {
  std::string s(4, '\0');
  // Byte i holds bits 8i to 8i+7, so 4608 (0x1200) becomes 00 12 00 00.
  for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}
std::string slotOf(const std::string& value, uint32_t record) { return value + le32(record) + "\x12"; }

TEST(VarHeapScan, SlotEndsAndRecordNumbers) {
  struct Case {
    std::string value;
    uint32_t record;
  } cases[] = {
      {"plain", 7},
      {"a\x12" "b", 300},
      {"x", 4608},                 // 00 12 00 00
      {std::string("v\0", 2), 18},  // a value ending in 0x00 before 12 00 00 00
      {"w", 0x121200},
      {std::string(70000, 'q'), kLastSeparatedRecord},
  };
  for (const Case& c : cases) {
    std::string bytes = slotOf(c.value, c.record) + slotOf("next", 1);
    // The true argument says that bytes follow the data, so the trailer's position is the
    // separator's offset: value size plus the four record bytes.
    size_t trailer = heap_slot_trailer(bytes, 0, true);
    ASSERT_EQ(trailer, c.value.size() + 4) << c.record;
    EXPECT_EQ(heap_slot_record(bytes, trailer), c.record);
    // Scanning again from just past the separator finds the next slot's separator, the last byte
    // of the data.
    EXPECT_EQ(heap_slot_trailer(bytes, trailer + 1, true), bytes.size() - 1);
  }
  // Without the bytes that follow, a separator near the end is not taken.
  std::string cut = slotOf("x", 4608).substr(0, 7);
  EXPECT_EQ(heap_slot_trailer(cut, 0, false), std::string::npos);
}

TEST(VarHeapScan, PiecesEndWithWholeSlots) {
  char tmpl[] = "/tmp/lexmere-heapscan-XXXXXX";
  ASSERT_NE(::mkdtemp(tmpl), nullptr);
  std::string path = std::string(tmpl) + "/t.var";
  // The heap file begins with the byte 0x13, and its slots follow from kFirstSlot.
  std::string heap = "\x13" + slotOf("first", 1) + slotOf(std::string(5000, 'L'), 2) + slotOf("last", 3);
  std::ofstream(path, std::ios::binary) << heap;
  auto reader = VarHeapReader::open(path);
  ASSERT_TRUE(reader);
  EXPECT_FALSE(reader->old_format());
  std::string piece;
  // The 5000-byte slot does not fit in 100 bytes, so the first piece stops after the first slot.
  ASSERT_TRUE(reader->read_piece(VarHeapReader::kFirstSlot, 100, piece));
  EXPECT_EQ(piece, slotOf("first", 1));
  uint64_t at = VarHeapReader::kFirstSlot + piece.size();
  ASSERT_TRUE(reader->read_piece(at, 100, piece));
  // Longer than a piece: read whole (here with the rest of the heap).
  EXPECT_TRUE(piece == slotOf(std::string(5000, 'L'), 2) + slotOf("last", 3)) << piece.size();
  // A read starting at the end of the file succeeds with an empty piece.
  ASSERT_TRUE(reader->read_piece(heap.size(), 100, piece));
  EXPECT_TRUE(piece.empty());
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace lexmere::db
