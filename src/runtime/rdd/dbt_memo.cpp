/*
 * Reads and writes values in a DBT memo file. open() wraps a DbFile in a DbtMemo, and initialise()
 * writes the header of a new file. readValue() scans from a block's start to the 0x1A end mark,
 * and encode() appends a value followed by two end marks. The private overrides give the MemoFile
 * base the DBT specifics: two bytes of overhead per value, values from block 1 on, and a
 * little-endian next-free number.
 */
#include "runtime/rdd/dbt_memo.h"

#include <cstring>

#include "runtime/rdd/field_codec.h"

namespace xb::rdd {

std::unique_ptr<DbtMemo> DbtMemo::open(const std::string& path, bool readOnly, bool shared, int* osError) {
  auto f = DbFile::open(path, readOnly ? DbFile::Mode::ReadOnly : DbFile::Mode::ReadWrite, osError);
  if (!f) return nullptr;
  return std::make_unique<DbtMemo>(std::move(f), shared);
}

bool DbtMemo::initialise(DbFile& f) {
  uint8_t hdr[kBlockSize];
  // The header is 512 blanks with the next-free number 1 over its first four bytes, so the first
  // value goes into block 1, the block firstValueBlock() names.
  std::memset(hdr, ' ', sizeof hdr);
  codec::putLe32(hdr, 1);
  return f.writeAt(0, hdr, sizeof hdr);
}

std::string DbtMemo::readValue(uint32_t block) {
  // Block 0 is the header, so 0 means the record has no value.
  if (block == 0) return {};
  int64_t size = this->size();
  if (size < 0) return readFailedOn();
  // Block 3, for example, starts at byte 1536.
  uint64_t start = static_cast<uint64_t>(block) * kBlockSize;
  std::string out;
  char buf[kBlockSize];
  uint64_t off = start;
  while (off < static_cast<uint64_t>(size)) {
    long got = readSomeBytes(off, buf, sizeof buf);
    if (got < 0) return readFailedOn();
    if (got == 0) break;
    const void* end = std::memchr(buf, 0x1A, static_cast<size_t>(got));
    // taken counts the bytes before the end mark, or the whole chunk when this chunk holds none.
    const size_t taken = end ? static_cast<size_t>(static_cast<const char*>(end) - buf) : static_cast<size_t>(got);
    if (!zerosAreTheFiles(buf, taken, off)) return {};
    out.append(buf, taken);
    if (end) return out;
    // The loop advances by whole chunks until it reaches the size taken before it started.
    off += static_cast<uint64_t>(got);
  }
  // Every value this system writes ends with its end mark: one that runs
  // to the end of the file was cut off there.
  return endFoundBefore(off + 1);
}

// A value holding 0x1A would be read back cut at that byte.
bool DbtMemo::canHold(std::string_view value) const { return value.find('\x1A') == std::string_view::npos; }

void DbtMemo::putNextFree(uint8_t* at, uint32_t block) const { codec::putLe32(at, block); }

void DbtMemo::encode(std::string_view value, std::vector<char>& out) const {
  out.insert(out.end(), value.begin(), value.end());
  // The reader stops at the first mark, so the second is only padding; valueOverhead() counts
  // both.
  out.push_back('\x1A');
  out.push_back('\x1A');
}

}  // namespace xb::rdd
