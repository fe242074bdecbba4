// The journal of a change to a shared NTX index that moves keys between
// pages (a split, a merge, a key taken from a neighbour page): the new
// images of all the pages it writes, and the header after it, written in
// one piece past the index's last page before any of them is written in
// place (ntx_index.h says when it is written and how it is found).
// | offset | size     | meaning                                          |
// |--------|----------|--------------------------------------------------|
// | 0      | 4        | "LXJ1"                                           |
// | 4      | 4        | n, the number of pages                           |
// | 8      | 1028 * n | per page: its file offset, then its 1024 bytes   |
// | ...    | 1024     | the header that ends the change                  |
// | ...    | 4        | the CRC-32 of all the bytes before it            |
// While the journal counts, bytes 1008-1023 of the index header (its mark)
// hold "LXJ1", the journal's offset, its length and its CRC-32. Numbers
// little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace xb::rdd {

class NtxJournal {
 public:
  static constexpr size_t kPageSize = 1024;
  // Where the index header marks a journal that counts, and how many bytes.
  static constexpr size_t kMarkAt = 1008;
  static constexpr size_t kMarkSize = 16;

  void clear();
  bool empty() const { return header_.empty(); }
  void addPage(uint32_t offset, const uint8_t* raw);
  void setHeader(const uint8_t* raw) { header_.assign(raw, raw + kPageSize); }
  // The journal as it is written at `at`; mark() then names it.
  std::vector<uint8_t> encode(uint64_t at);
  // Puts the mark of this journal into an index header.
  void mark(uint8_t* header) const;

  // Whether an index header marks a journal: where it lies and how long it
  // is (to be read and given to read()).
  static bool markedIn(const uint8_t* header, uint64_t* at, size_t* length);
  // Takes the journal that `header` marks, of the bytes read there; false
  // (and empty) when they are not that whole journal.
  bool read(const uint8_t* header, const std::vector<uint8_t>& bytes);

  // The new image of the page at `offset`; null when the change leaves
  // that page alone.
  const uint8_t* page(uint32_t offset) const;
  const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& pages() const { return pages_; }
  const uint8_t* header() const { return header_.data(); }
  // Where the journal lies in the index file.
  uint64_t at() const { return at_; }

 private:
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> pages_;
  std::vector<uint8_t> header_;
  uint64_t at_ = 0;
  uint32_t length_ = 0;
  uint32_t crc_ = 0;
};

}  // namespace xb::rdd
