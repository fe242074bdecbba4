/*
 * Checks whether the values that a table's variable fields reference in its heap file overlap, run
 * past the heap's end, or were cut short in place, and reports each finding as a message. Both
 * files are opened read-only. Records are read in batches, and each non-empty reference is decoded
 * and given a heap range by valueExtent. Each range is checked against the ranges seen before it,
 * which are kept in a multimap ordered by heap offset, and is then added to it. fnCheckVar returns
 * the messages to scripts as an array, and register_heap_check_functions makes it callable as
 * LXMRDD_CHECK_VAR.
 */
#include "db/heap_check.h"

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>

#include "db/table_layout.h"
#include "db/var_heap.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/field_codec.h"
#include "runtime/rdd/path_util.h"

namespace lexmere::db {

namespace {

using xb::rdd::DbFile;
namespace codec = xb::rdd::codec;

// Records are read this many at a time, so the read buffer never exceeds 4096 records of the
// table's record length.
constexpr uint32_t kRecordsPerRead = 4096;

// A range already met, kept in the multimap under its start offset, so end minus key is the
// value's extent.
struct Entry {
  uint64_t end;  // one past the last byte of the value
  uint32_t record;
  uint32_t fieldOffset;
};

std::string overlapMessage(uint32_t record, uint32_t fieldOffset, uint32_t heapOffset, const Entry& other) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "Record %d field offset %td points to var offset 0x%x where record %d field offset %d data is stored",
                static_cast<int>(record), static_cast<ptrdiff_t>(fieldOffset), heapOffset,
                static_cast<int>(other.record), static_cast<int>(other.fieldOffset));
  return buf;
}

// The bytes a value occupies from its offset (see the header).
uint64_t valueExtent(DbFile& heap, uint64_t heapSize, const VarRef& ref) {
  // For a long value the prefix p gives 4 + p - 5 bytes. A prefix of 25 gives 24 bytes, and a
  // prefix below 5 gives only the 4 prefix bytes.
  if (ref.length != 0) return ref.length;
  uint8_t prefix[4];
  if (ref.offset + 4 > heapSize || !heap.readAt(ref.offset, prefix, 4)) return 4;
  uint32_t p = codec::le32(prefix);
  if (p < 5) return 4;
  return 4 + uint64_t{p} - 5;
}

// A short value of a new-format heap that holds its own slot's trailer: a
// shorter value was written over the slot while the record still named its
// old length (a process killed in between), so the value read is the new
// one, a trailer and the rest of the old one.
bool cutShortInPlace(DbFile& heap, uint64_t heapSize, const VarRef& ref, std::string& buf) {
  // The value and the five bytes after it must lie inside the heap, because those five bytes are
  // taken as the candidate trailer.
  if (ref.length == 0 || ref.offset + uint64_t{ref.length} + 5 > heapSize) return false;
  buf.resize(ref.length + 5u);
  if (!heap.readAt(ref.offset, buf.data(), buf.size())) return false;
  std::string_view all(buf);
  std::string_view trailer = all.substr(ref.length);
  // Example: with a length of 10, 15 bytes are read. Bytes 10 to 14 are the candidate trailer,
  // byte 14 must be the trailer mark, and the same five bytes must occur somewhere in bytes 0 to
  // 9.
  return static_cast<uint8_t>(trailer[4]) == VarHeap::kTrailerMark && all.substr(0, ref.length).find(trailer) != std::string_view::npos;
}

std::string pastEndMessage(uint32_t record, uint32_t fieldOffset, uint32_t heapOffset) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "Record %d field offset %d: the value at var offset 0x%x lies past the end of the heap",
                static_cast<int>(record), static_cast<int>(fieldOffset), heapOffset);
  return buf;
}

std::string cutShortMessage(uint32_t record, uint32_t fieldOffset, uint32_t heapOffset) {
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "Record %d field offset %d: the value at var offset 0x%x was overwritten in place by a shorter one",
                static_cast<int>(record), static_cast<int>(fieldOffset), heapOffset);
  return buf;
}

}  // namespace

std::vector<std::string> lxmrdd_find_var_overlaps(const std::string& table, const std::string& heapName) {
  int os = 0;
  auto file = DbFile::open(xb::rdd::findExisting(xb::rdd::normalisePath(table)), DbFile::Mode::ReadOnly, &os);
  TableLayout layout;
  // A missing table and an unreadable header give the same single message.
  if (!file || !read_table_layout(*file, layout, nullptr)) return {"Could not open " + table};
  std::vector<const LayoutField*> vars;
  for (const LayoutField& f : layout.fields)
    if (f.type == 'V') vars.push_back(&f);
  // Returning here means the heap is never opened for a table without 'V' fields.
  if (vars.empty()) return {};

  std::string heapPath = heapName.empty() ? VarHeap::pathFor(table) : heapName;
  auto heap = DbFile::open(xb::rdd::findExisting(xb::rdd::normalisePath(heapPath)), DbFile::Mode::ReadOnly, &os);
  if (!heap) return {"Cannot open " + heapPath};
  int64_t heapSize = heap->size();
  if (heapSize < 0) return {"Cannot open " + heapPath};

  uint8_t mark = 0;
  // An empty heap, or one whose first byte is not the mark, is treated as old-format, so the
  // cut-short test is skipped for it.
  bool newFormat = heapSize > 0 && heap->readAt(0, &mark, 1) && mark == VarHeap::kNewFormatMark;
  std::string value;
  std::vector<std::string> found;
  std::multimap<uint32_t, Entry> entries;  // by heap offset
  int64_t fileSize = file->size();
  // A table size that cannot be read counts as zero records, so the loop does not run.
  uint32_t records = layout.recordsInFile(fileSize < 0 ? 0 : static_cast<uint64_t>(fileSize));
  std::vector<uint8_t> block;
  for (uint32_t first = 1; first <= records; first += kRecordsPerRead) {
    // The last batch is shorter. With 10000 records the batches start at 1, 4097 and 8193, and the
    // last one holds 10000 - 8193 + 1 = 1808 records.
    uint32_t n = std::min(kRecordsPerRead, records - first + 1);
    block.resize(static_cast<size_t>(n) * layout.recordLen);
    uint64_t at = layout.headerLen + uint64_t{first - 1} * layout.recordLen;
    if (!file->readAt(at, block.data(), block.size())) return {"Could not open " + table};
    for (uint32_t i = 0; i < n; ++i) {
      const uint8_t* rec = &block[static_cast<size_t>(i) * layout.recordLen];
      uint32_t recNo = first + i;
      for (const LayoutField* f : vars) {
        VarRef ref = VarRef::decode(rec + f->offset);
        // An empty reference has no range and takes no part in any check.
        if (ref.isEmpty()) continue;
        Entry e{ref.offset + valueExtent(*heap, static_cast<uint64_t>(heapSize), ref), recNo, f->offset};
        // The entry found starts at or after this offset. Only the entry just before it, which has
        // the largest start below this offset, is tested for reaching into this value.
        auto place = entries.lower_bound(ref.offset);
        if (place != entries.begin()) {
          const Entry& before = std::prev(place)->second;
          if (before.end > ref.offset) found.push_back(overlapMessage(recNo, f->offset, ref.offset, before));
        }
        // Every entry that starts inside this value's range overlaps it, including entries at the
        // same offset, and each one gives its own message.
        for (auto it = place; it != entries.end() && it->first < e.end; ++it)
          found.push_back(overlapMessage(recNo, f->offset, ref.offset, it->second));
        // The range is inserted only after the checks, so it is never compared with itself. The
        // hint keeps the insertion next to its neighbours.
        entries.emplace_hint(place, ref.offset, e);
        // A value past the heap's end is not also tested for being cut short, because that read
        // would fail.
        if (e.end > static_cast<uint64_t>(heapSize))
          found.push_back(pastEndMessage(recNo, f->offset, ref.offset));
        else if (newFormat && cutShortInPlace(*heap, static_cast<uint64_t>(heapSize), ref, value))
          found.push_back(cutShortMessage(recNo, f->offset, ref.offset));
      }
    }
  }
  // The messages are reversed, so the last finding comes first.
  return std::vector<std::string>(found.rbegin(), found.rend());
}

namespace {

// Argument 0 is the table and argument 1 the heap name; an empty heap name makes the heap path
// follow from the table.
xb::Item fnCheckVar(xb::Args& a) {
  std::vector<xb::Item> out;
  for (std::string& m : lxmrdd_find_var_overlaps(std::string(a.strAt(0)), std::string(a.strAt(1))))
    out.push_back(xb::str(std::move(m)));
  return xb::Item::array(std::move(out));
}

}  // namespace

void register_heap_check_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXMRDD_CHECK_VAR", fnCheckVar},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
