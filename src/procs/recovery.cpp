// RECOVERY. The texts of a damaged table read back from its heap, slot by
// slot in file order (var_heap_scan.h), into a new table of one V field:
// record r collects "| value|" for each slot that names r. Freed slots are
// left out, a long slot loses its length prefix, and a slot naming record 0
// or a record past the largest number a slot end can name is skipped and
// counted; the record count of a table beside the heap bounds nothing (it
// may be as damaged as the heap), a disagreement is only told. A value rewritten in its own slot by a shorter
// one leaves the old value's tail behind, with the old slot end: that tail
// comes back as one more text of the same record.
#include <iterator>
#include <map>
#include <memory>
#include <optional>

#include "db/dbf_header.h"
#include "db/var_heap.h"
#include "db/var_heap_scan.h"
#include "procs/new_table.h"
#include "procs/source_table.h"
#include "procs/table_names.h"
#include "procs/table_procedures.h"
#include "procs/trapped.h"
#include "procs/user_message.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/target_apart.h"
#include "runtime/rdd/workarea.h"

namespace lexmere::procs {
namespace {

constexpr size_t kPiece = 1 << 20;
constexpr size_t kShortSlotLimit = 65535;

uint32_t le32(std::string_view b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
}

// The record count of the table beside the heap; nothing when its header
// does not read as a table's.
std::optional<uint32_t> table_records_beside(const std::string& heap) {
  const std::optional<std::string> table = find_source_file(without_extension(heap) + ".dbf");
  if (!table) return std::nullopt;
  int os_error = 0;
  std::unique_ptr<xb::rdd::DbFile> file = xb::rdd::DbFile::open(*table, xb::rdd::DbFile::Mode::ReadOnly, &os_error);
  std::string header(8, '\0');
  if (!file || !file->readAt(0, header.data(), header.size()) || !db::looks_like_dbf(header)) return std::nullopt;
  return le32(std::string_view(header).substr(4));
}

// A slot's value without the prefix of a long slot.
std::string_view slot_value(std::string_view raw) {
  // A long slot: P = value length + 5 in front of the value, for values
  // too long for a short slot.
  if (raw.size() >= 4 && raw.size() - 4 + 5 > kShortSlotLimit && le32(raw) == raw.size() + 1) return raw.substr(4);
  return raw;
}

struct Rescued {
  std::map<uint32_t, std::string> texts;
  uint32_t skipped = 0;
};

bool scan(db::VarHeapReader& heap, uint32_t bound, const Progress& progress, Rescued& out) {
  std::string piece;
  for (uint64_t pos = db::VarHeapReader::kFirstSlot; pos < heap.size();) {
    if (!heap.read_piece(pos, kPiece, piece)) return false;
    if (piece.empty()) break;
    size_t slot = 0;
    for (size_t trailer; (trailer = db::heap_slot_trailer(piece, slot, true)) != std::string::npos; slot = trailer + 1) {
      if (trailer < slot + 4) continue;  // a slot end with no room for a record number
      const uint32_t r = db::heap_slot_record(piece, trailer);
      if (!progress.proceed(r)) return true;
      const std::string_view raw = std::string_view(piece).substr(slot, trailer - 4 - slot);
      if (!raw.empty() && static_cast<uint8_t>(raw[0]) == 0xFF) continue;  // a freed slot
      if (r == 0 || r > bound) {
        ++out.skipped;
        continue;
      }
      out.texts[r].append("| ").append(slot_value(raw)).append("|");
    }
    // The rest of a piece that reaches the heap's end holds no slot end.
    if (slot == 0 || pos + piece.size() >= heap.size()) break;
    pos += slot;
  }
  return true;
}

}  // namespace

bool recovery(const std::string& heap_file, const std::string& target, const Progress& progress) {
  const std::string heap_path = xb::rdd::findExisting(xb::rdd::normalisePath(heap_file));
  std::unique_ptr<db::VarHeapReader> heap =
      heap_file.empty() ? nullptr : db::VarHeapReader::open(heap_path);
  if (!heap) {
    tell_user("File " + heap_file + " doesn't exist!");
    return false;
  }
  if (heap->old_format()) {
    tell_user(heap_file + " is not a heap of the current format: its values cannot be told apart.");
    return false;
  }
  const std::string target_file = xb::rdd::withDefaultExtension(xb::rdd::normalisePath(target), ".dbf");
  if (target.empty()) {
    tell_user("No target file specified!");
    return false;
  }
  if (const std::string clash =
          xb::rdd::targetClash(heap_path, xb::rdd::FileKind::Table, target_file, xb::rdd::FileKind::Table);
      !clash.empty()) {
    tell_user(clash);
    return false;
  }
  // The table beside a damaged heap may be damaged too: its record count
  // bounds nothing, it only tells whether the two disagree.
  const std::optional<uint32_t> header_count = table_records_beside(heap_path);
  const uint32_t bound = db::kLastSeparatedRecord;
  Rescued rescued;
  std::string error;
  NewTable table;
  bool ok = trapped([&] { return scan(*heap, bound, progress, rescued); }, &error) && table.prepare(target, &error) &&
            table.create(xb::str("FIELD1,V,6:"), 0, &error) && table.open("_SYSRECOVERY", &error);
  ok = ok && trapped(
                 [&] {
                   xb::rdd::WorkArea& area = table.area();
                   const uint32_t last = rescued.texts.empty() ? 0 : rescued.texts.rbegin()->first;
                   auto text = rescued.texts.begin();
                   for (uint32_t r = 1; r <= last; ++r) {
                     if (!area.append(true)) return false;
                     if (text->first == r && !area.putValue(1, xb::str((text++)->second))) return false;
                   }
                   return true;
                 },
                 &error);
  ok = ok && table.commit(&error);
  if (!ok) {
    tell_user("Cannot recover " + heap_file + " into " + target + (error.empty() ? std::string("!") : ": " + error));
    return false;
  }
  const auto beyond = header_count ? rescued.texts.upper_bound(*header_count) : rescued.texts.end();
  if (beyond != rescued.texts.end())
    tell_user("The header of the table beside " + heap_file + " counts " + std::to_string(*header_count) +
              " records; the values of " + std::to_string(std::distance(beyond, rescued.texts.end())) +
              " records above them were rescued as well.");
  if (rescued.skipped)
    tell_user(std::to_string(rescued.skipped) + " values were left out: their record numbers were 0 or above " +
              std::to_string(bound) + ".");
  return true;
}

}  // namespace lexmere::procs
