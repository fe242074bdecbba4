/*
 * Reads a table file's header into its counts and field positions, and opens or probes table files
 * for the tools that work on the bytes directly. Field offsets add up from each descriptor's
 * width, and recordsInFile caps the header's record count at what the file size holds.
 */
#include "db/table_layout.h"

#include <vector>

#include "db/dbf_header.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace codec = xb::rdd::codec;

namespace {

constexpr size_t kDescriptorSize = 32;

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

}  // namespace

bool TableLayout::hasType(char t) const {
  for (const LayoutField& f : fields)
    if (f.type == t) return true;
  return false;
}

uint32_t TableLayout::recordsInFile(uint64_t fileSize) const {
  // Example: with a header of 97 bytes, a record length of 10 and a file of 1000 bytes, the file
  // holds 90 whole records, so a header count of 100 gives 90.
  if (recordLen == 0 || fileSize <= headerLen) return 0;
  uint64_t whole = (fileSize - headerLen) / recordLen;
  return whole < recCount ? static_cast<uint32_t>(whole) : recCount;
}

bool read_table_layout(xb::rdd::DbFile& file, TableLayout& out, std::string* why) {
  // Reset first, so a failed read leaves nothing of an earlier layout behind.
  out = TableLayout{};
  uint8_t head[kDescriptorSize];
  if (!file.readAt(0, head, sizeof head)) return fail(why, "the file is shorter than a table header");
  out.version = head[0];
  out.recCount = codec::le32(head + 4);
  out.headerLen = codec::le16(head + 8);
  out.recordLen = codec::le16(head + 10);
  // Requiring at least 33 bytes also keeps the descriptor count below from wrapping under zero.
  if (out.headerLen < kDescriptorSize + 1) return fail(why, "the header length is too small");
  if (out.recordLen < 1) return fail(why, "the record length is 0");
  std::vector<uint8_t> hdr(out.headerLen);
  if (!file.readAt(0, hdr.data(), hdr.size())) return fail(why, "the header is longer than the file");

  // Example: a 129-byte header gives (129 - 33) / 32 = 3 descriptor slots, at bytes 32, 64 and 96.
  size_t count = (out.headerLen - 33u) / kDescriptorSize;
  // Offset 1 skips the deleted flag at byte 0.
  uint32_t offset = 1;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* d = &hdr[kDescriptorSize * (i + 1)];
    if (d[0] == 0x0D) break;
    LayoutField f;
    size_t n = 0;
    while (n < 11 && d[n]) ++n;
    f.name.assign(reinterpret_cast<const char*>(d), n);
    while (!f.name.empty() && f.name.back() == ' ') f.name.pop_back();
    for (char& c : f.name)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    char t = static_cast<char>(d[11]);
    if (t >= 'a' && t <= 'z') t = static_cast<char>(t - 32);
    uint16_t wide = codec::le16(d + 16);
    if ((t == 'C' && d[12] == 'V') || t == 'V') {
      f.type = 'V';
      f.width = 6;
      f.len = 6;
    } else if (t == 'C' || t == 'M' || t == 0x1C) {
      f.type = t;
      f.width = f.len = wide;
    } else if (t == 0x1A) {
      f.type = t;
      f.width = wide;
      // Type 0x1A stores two bytes per character, so its length is half its width.
      f.len = static_cast<uint16_t>(wide / 2);
    } else {
      f.type = t;
      f.width = f.len = d[16];
      f.dec = d[17];
    }
    f.offset = offset;
    offset += f.width;
    out.fields.push_back(std::move(f));
  }
  if (out.fields.empty()) return fail(why, "the table has no fields");
  // offset now stands one past the last field, so it may equal recordLen but not exceed it.
  if (offset > out.recordLen) return fail(why, "the fields do not fit the record length");
  return true;
}

std::unique_ptr<xb::rdd::DbFile> open_table_exclusively(const std::string& path) {
  int os = 0;
  auto f = xb::rdd::DbFile::open(xb::rdd::findExisting(path), xb::rdd::DbFile::Mode::ReadWrite, &os);
  if (!f || f->readOnly() || !f->lock(xb::rdd::DbfArea::kOpenLockPos, 1, true)) return nullptr;
  return f;
}

bool file_looks_like_dbf(const std::string& path) {
  int os = 0;
  auto f = xb::rdd::DbFile::open(xb::rdd::findExisting(path), xb::rdd::DbFile::Mode::ReadOnly, &os);
  if (!f) return false;
  char first[8];
  long n = f->readSome(0, first, sizeof first);
  // Only the bytes actually read are judged, so a file shorter than 8 bytes is still tested.
  return n > 0 && looks_like_dbf(std::string_view(first, static_cast<size_t>(n)));
}

}  // namespace lexmere::db
