/*
 * Gathers the new page images and the closing header of one change and turns them into the bytes
 * written at the journal's offset; mark() then writes into the header the mark that points at
 * them. read() takes such bytes back only when their size and CRC agree with that mark. encode()
 * must come before mark(), because mark() copies the offset, length and CRC that encode() keeps.
 */
#include "runtime/rdd/ntx_journal.h"

#include <cstring>
#include <string_view>

#include "runtime/core/crc32.h"
#include "runtime/rdd/field_codec.h"

namespace xb::rdd {

namespace {
constexpr char kMagic[4] = {'L', 'X', 'J', '1'};
// Each page takes 1028 bytes: its 4-byte file offset, then its image.
constexpr size_t kPageEntry = 4 + NtxJournal::kPageSize;

uint32_t checksum(const uint8_t* bytes, size_t n) {
  return crc32(std::string_view(reinterpret_cast<const char*>(bytes), n));
}
}  // namespace

void NtxJournal::clear() {
  pages_.clear();
  header_.clear();
  at_ = 0;
  length_ = crc_ = 0;
}

void NtxJournal::addPage(uint32_t offset, const uint8_t* raw) {
  pages_.emplace_back(offset, std::vector<uint8_t>(raw, raw + kPageSize));
}

std::vector<uint8_t> NtxJournal::encode(uint64_t at) {
  // With two pages: 8 + 2 * 1028 + 1024 + 4 = 3092 bytes.
  std::vector<uint8_t> out(8 + pages_.size() * kPageEntry + kPageSize + 4);
  std::memcpy(out.data(), kMagic, 4);
  codec::putLe32(out.data() + 4, static_cast<uint32_t>(pages_.size()));
  uint8_t* p = out.data() + 8;
  for (const auto& [offset, raw] : pages_) {
    codec::putLe32(p, offset);
    std::memcpy(p + 4, raw.data(), kPageSize);
    p += kPageEntry;
  }
  std::memcpy(p, header_.data(), kPageSize);
  p += kPageSize;
  // The CRC covers every byte before its own four, so the page count and each offset are checked
  // along with the images.
  crc_ = checksum(out.data(), static_cast<size_t>(p - out.data()));
  codec::putLe32(p, crc_);
  at_ = at;
  length_ = static_cast<uint32_t>(out.size());
  return out;
}

void NtxJournal::mark(uint8_t* header) const {
  uint8_t* m = header + kMarkAt;
  std::memcpy(m, kMagic, 4);
  codec::putLe32(m + 4, static_cast<uint32_t>(at_));
  codec::putLe32(m + 8, length_);
  codec::putLe32(m + 12, crc_);
}

// Only the four magic bytes are checked here; read() checks the length and the CRC.
bool NtxJournal::markedIn(const uint8_t* header, uint64_t* at, size_t* length) {
  const uint8_t* m = header + kMarkAt;
  if (std::memcmp(m, kMagic, 4) != 0) return false;
  *at = codec::le32(m + 4);
  *length = codec::le32(m + 8);
  return true;
}

bool NtxJournal::read(const uint8_t* header, const std::vector<uint8_t>& bytes) {
  clear();
  const uint8_t* m = header + kMarkAt;
  if (bytes.size() < 8 + kPageSize + 4 || bytes.size() != codec::le32(m + 8) ||
      std::memcmp(bytes.data(), kMagic, 4) != 0)
    return false;
  const uint64_t n = codec::le32(bytes.data() + 4);
  // n is held in 64 bits, so n * 1028 cannot wrap around to a size that matches.
  if (bytes.size() != 8 + n * kPageEntry + kPageSize + 4) return false;
  const size_t body = bytes.size() - 4;
  const uint32_t crc = codec::le32(bytes.data() + body);
  // The CRC must agree with both the mark and the bytes, so bytes left at that place by an older
  // journal are refused.
  if (crc != codec::le32(m + 12) || crc != checksum(bytes.data(), body)) return false;
  const uint8_t* p = bytes.data() + 8;
  for (uint64_t i = 0; i < n; ++i, p += kPageEntry) addPage(codec::le32(p), p + 4);
  setHeader(p);
  at_ = codec::le32(m + 4);
  length_ = static_cast<uint32_t>(bytes.size());
  crc_ = crc;
  return true;
}

const uint8_t* NtxJournal::page(uint32_t offset) const {
  for (const auto& [o, raw] : pages_)
    if (o == offset) return raw.data();
  return nullptr;
}

}  // namespace xb::rdd
