// The bitmaps of the substring index, one per pair of adjacent bytes.
//
// Bit r of a pair's bitmap is set when record r of the table holds the
// pair: bit r lies in byte r >> 3 (from 0) under the mask 0x80 >> (r & 7);
// bit 0 is never set. A table is indexed in chunks of C records (C a
// multiple of 8); chunk k (from 1) covers records (k - 1) * C + 1 to k * C
// and builds, in memory, one slice per pair: the C / 8 bytes from byte
// (k - 1) * C / 8 on, with record (k - 1) * C + n at bit n of the slice.
// The chunk's last record (n = C) has its bit in the byte after the slice,
// so a slice in memory may be one byte longer than C / 8; its bit 0
// belongs to the chunk before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lexmere::db {

// The pairs of an indexed text: (t[i], t[i + 1]) for every byte, the last
// byte paired with 0x00. A pair's number is c1 * 256 + c2.
class BigramSlices {
 public:
  static constexpr size_t kPairs = 65536;

  explicit BigramSlices(size_t sliceLength) : sliceLength_(sliceLength), slices_(kPairs) {}

  // Sets bit n of the slice of every pair of the text.
  void add(uint32_t n, std::string_view text);
  // The slice of a pair; empty when no text of the chunk had it.
  const std::string& slice(size_t pair) const { return slices_[pair]; }
  void clear();

 private:
  size_t sliceLength_;
  std::vector<std::string> slices_;
};

// Sets bit n in a slice that starts with `length` zero bytes when it is
// empty, and grows by zero bytes when bit n lies beyond its end.
void set_slice_bit(std::string& slice, uint32_t n, size_t length);

// A stored bitmap (unpacked) with the bits of chunk k (bits 1 to
// 8 * length of the slice, length = C / 8) replaced by those of the slice;
// bits of other chunks are kept. The bitmap is extended with zero bytes to
// cover the whole slice.
std::string put_back(std::string stored, std::string_view slice, uint32_t k, size_t length);

}  // namespace lexmere::db
