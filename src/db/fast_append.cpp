/*
 * Appends blank records by writing the DBF file directly instead of going through the driver. It
 * finds the table, opens it read-write and takes the exclusive open lock. It reads the layout,
 * then writes the blank records in pieces, then the 0x1A end mark and finally the new record
 * count.
 */
#include "db/fast_append.h"

#include <algorithm>
#include <vector>

#include "db/table_layout.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/dbf_area.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;

constexpr uint64_t kPiece = 256000;

}  // namespace

bool fast_append_blank(const std::string& table, uint32_t count) {
  std::string path = xb::rdd::findExisting(xb::rdd::normalisePath(table));
  // The name is tried as given first, then with ".dbf" added.
  if (!xb::rdd::fileExists(path)) path = xb::rdd::findExisting(xb::rdd::withDefaultExtension(path, ".dbf"));
  int os = 0;
  auto f = DbFile::open(path, DbFile::Mode::ReadWrite, &os);
  if (!f || f->readOnly()) return false;
  // The lock every open of the table shares: held exclusively, nobody else
  // has the table open while its records and count change.
  if (!f->lock(xb::rdd::DbfArea::kOpenLockPos, 1, true)) return false;
  TableLayout layout;
  if (!read_table_layout(*f, layout, nullptr)) return false;
  // The end of the existing records, where the old 0x1A sits. With a 130-byte header and 10
  // records of 50 bytes, writing starts at 630.
  uint64_t start = layout.headerLen + uint64_t{layout.recCount} * layout.recordLen;
  uint64_t total = uint64_t{count} * layout.recordLen;
  // The new count must still fit in the 32-bit count field.
  if (uint64_t{layout.recCount} + count > 0xFFFFFFFFu) return false;
  // One buffer of at most 256,000 blanks is reused for every piece. A count of 0 leaves it empty
  // and skips the loop, so only the end mark and the unchanged count are written.
  std::vector<char> blanks(static_cast<size_t>(std::min(total, kPiece)), ' ');
  for (uint64_t done = 0; done < total;) {
    size_t n = static_cast<size_t>(std::min(total - done, kPiece));
    if (!f->writeAt(start + done, blanks.data(), n)) return false;
    done += n;
  }
  const char eof = 0x1A;
  if (!f->writeAt(start + total, &eof, 1)) return false;
  uint8_t countBytes[4];
  xb::rdd::codec::putLe32(countBytes, layout.recCount + count);
  // The count is written last, so a failed record write leaves the old count in the header.
  return f->writeAt(4, countBytes, sizeof countBytes);
}

namespace {

xb::Item fnFastApBlnk(xb::Args& a) {
  int64_t n = a.intAt(1);
  // Checked before the cast so that a negative or oversized count cannot wrap into a valid
  // uint32_t.
  if (n < 0 || n > 0xFFFFFFFFll) return xb::lgc(false);
  return xb::lgc(fast_append_blank(std::string(a.strAt(0)), static_cast<uint32_t>(n)));
}

}  // namespace

void register_fast_append_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"FASTAPBLNK", fnFastApBlnk, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
