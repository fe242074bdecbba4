/*
 * Builds a substring index for a table, kept as its own table with one variable field and one
 * record per character pair. Each record's upper-cased text is split into pairs by BigramSlices,
 * giving each pair a bitmap slice, one bit per record, for one chunk of records. That slice is
 * merged into the pair's record, stored zero-packed. sdx_build reads the table chunk by chunk.
 * When there is more than one chunk, sdx_vpack rewrites the index so the heap keeps only live
 * values. The registered script functions expose each step.
 */
#include "db/substring_index.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "db/bigram_slices.h"
#include "db/bitmap_pack.h"
#include "db/fast_append.h"
#include "db/file_replace.h"
#include "db/record_text.h"
#include "db/scoped_areas.h"
#include "db/table_create.h"
#include "db/table_switch.h"
#include "db/table_use.h"
#include "db/var_heap.h"
#include "runtime/core/error.h"
#include "runtime/core/host.h"
#include "runtime/core/macro.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/table_ops.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

// The number of records an index has. When it is created, or found with fewer records, it is
// filled up to this count with blank records.
constexpr uint32_t kIndexRecords = 65536;
// The upper bound of records per chunk that sdx_chunk_size returns.
constexpr uint32_t kMaxChunk = 80000;
// One variable field named STRING of width 6. It holds the packed bitmaps.
constexpr const char* kIndexStructure = "STRING,V,6:";
// Items EXTRACT removes from an indexed text.
constexpr const char* kRemovedItems = "-,\xB1,\xDB,\xDF,\xC4,\xDC,\xBB,\xB3,',\"";

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

Item callFn(std::string_view name, std::initializer_list<Item> args) {
  return xb::callByName(name, std::span<const Item>(args.begin(), args.size()));
}

// The text indexed for the current record (see the header).
std::string indexedText() {
  Item record = lx_record_get(Item(), Item(), Item(), Item());
  Item upper = callFn("LXUPPER", {xb::str(" " + record.asString())});
  return callFn("EXTRACT", {upper, xb::str(kRemovedItems), xb::str(",")}).asString();
}

// The caller's progress blocks, or the host's progress when there are none.
class Progress {
 public:
  Progress(const Item& start, const Item& step) : start_(start), step_(step) {}
  // The host's progress is ended only if this object started it.
  ~Progress() {
    if (hostStarted_) xb::host().progressEnd();
  }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // This is called once per chunk. With a start block, the block gets the total each time. The
  // host's progress starts only when neither block is given, and only once.
  void start(uint32_t total) {
    if (start_.isBlock()) {
      Item arg = xb::num(total);
      xb::evalBlock(start_, std::span<const Item>(&arg, 1));
    } else if (!step_.isBlock() && !hostStarted_) {
      xb::host().progressStart("Indexing", total);
      hostStarted_ = true;
    }
  }
  // false when the user cancels.
  bool step(uint32_t record) {
    // A step block cancels only by returning logical false; any other result goes on. Without a
    // block, the host's progress decides, and when nothing was started nothing can cancel.
    if (step_.isBlock()) {
      Item arg = xb::num(record);
      Item r = xb::evalBlock(step_, std::span<const Item>(&arg, 1));
      return !(r.isLogical() && !r.asLogical());
    }
    return !hostStarted_ || xb::host().progressStep(record);
  }

 private:
  Item start_, step_;
  bool hostStarted_ = false;
};

bool createIndexTable(const std::string& path) {
  Item args[] = {xb::str(path), xb::str(kIndexStructure)};
  // lx_db_create gives a positive number on success.
  return lx_db_create(args).asInt() > 0;
}

uint32_t failed(const std::string& what, int genCode, int subCode) {
  // Raises the runtime error, then returns 0 so callers can return it as a record count of 0.
  xb::errorRT(genCode, subCode, "SDX", {}, std::string(xb::genCodeDescription(genCode)) + ": " + what);
  return 0;
}

}  // namespace

std::string sdx_file_name(const std::string& table, int fieldCount) {
  // The stem is cut to six characters and the field count plus one is added. A table CUSTOMERS
  // with 5 fields gives CUSTOM6.sdx in the table's folder.
  std::string folder = xb::rdd::folderOf(table);
  std::string stem = xb::rdd::fileStem(table).substr(0, 6);
  return folder + stem + std::to_string(fieldCount + 1) + ".sdx";
}

uint32_t sdx_chunk_size(uint32_t recordCount) {
  // The count is rounded up past the next multiple of 8, so a slice is a whole number of bytes.
  // 1000 records give (125+1)*8 = 1008, and 1,000,000 records are capped at 80000.
  uint64_t c = (uint64_t{recordCount} / 8 + 1) * 8;
  return static_cast<uint32_t>(std::min<uint64_t>(c, kMaxChunk));
}

uint32_t sdx_build(const std::string& tableArg, uint32_t first, const Item& start, const Item& step) {
  std::string name = trimmed(tableArg);
  if (name.empty()) return 0;
  std::string table = xb::rdd::replaceExtension(shell::path_slashes(name), ".dbf");
  if (first < 1) first = 1;

  ScopedAreas areas;
  WorkArea* source = areas.open(table, true, true);
  if (!source) return 0;
  // Opening the index changes the current area, so the table's area is kept here and selected
  // again before texts are read.
  int sourceArea = AreaTable::global().current();
  uint32_t count = source->recCount();
  std::string index = sdx_file_name(table, source->fieldCount());
  std::string existing = xb::rdd::findExisting(index);
  bool create = !xb::rdd::fileExists(existing);
  // Only a build from record 1 asks whether to replace an existing index. A later `first` adds to
  // the index that is there.
  if (!create && first == 1)
    create = xb::host().messageBox("File " + index + " exists; replace it?", "Warning", xb::Buttons::YesNo,
                                   xb::Icon::Warning) == xb::ID_YES;
  if (create) {
    if (!createIndexTable(index) || !fast_append_blank(index, kIndexRecords))
      return failed("cannot create " + index, xb::EG_CREATE, xb::rdd::EDBF_CREATE_DBF);
    existing = index;
  }
  WorkArea* target = areas.open(existing, false, false);
  if (!target) return failed("cannot open " + existing + " for exclusive use", xb::EG_OPEN, xb::rdd::EDBF_OPEN_DBF);
  // An index cut short gets its missing records back.
  while (target->recCount() < kIndexRecords)
    if (!target->append(true)) return 0;
  AreaTable::global().select(sourceArea);  // the records' text is read there

  // Each slice has one bit per record of the chunk. For 200000 records, chunk is 80000, slices are
  // 10000 bytes and chunks is 200000/80000+1 = 3. When the count is an exact multiple of the chunk
  // size, the last chunk has no records and its loop breaks at once.
  uint32_t chunk = sdx_chunk_size(count);
  size_t sliceLength = chunk / 8;
  uint32_t chunks = count / chunk + 1;
  BigramSlices slices(sliceLength);
  Progress progress(start, step);
  bool cancelled = false;
  // Work starts at the chunk holding `first`, from that chunk's first record. With chunks of
  // 80000, a `first` of 80001 starts at k = 2.
  for (uint32_t k = (first - 1) / chunk + 1; k <= chunks && !cancelled; ++k) {
    slices.clear();
    progress.start(count);
    for (uint32_t n = 1; n <= chunk; ++n) {
      uint64_t r = uint64_t{k - 1} * chunk + n;
      if (r > count) break;
      // On cancel, the records already read in this chunk are still merged below before the outer
      // loop ends.
      if (!progress.step(static_cast<uint32_t>(r))) {
        cancelled = true;
        break;
      }
      if (!source->goTo(static_cast<uint32_t>(r))) return 0;
      slices.add(n, indexedText());
    }
    for (size_t pair = 1; pair < BigramSlices::kPairs; ++pair) {
      const std::string& slice = slices.slice(pair);
      if (slice.empty()) continue;
      if (!target->goTo(static_cast<uint32_t>(pair))) return 0;
      // The stored bitmap is unpacked to the length of all chunks plus one byte. put_back places
      // this chunk's slice at position k, and the result is packed again.
      std::string stored = zero_unpack(target->getValue(1).asString(), chunks * sliceLength + 1);
      std::string merged = put_back(std::move(stored), slice, k, sliceLength);
      if (!target->putValue(1, xb::str(zero_pack_always(merged)))) return 0;
    }
  }
  // The areas are closed before sdx_vpack, which opens and switches the same files itself.
  areas.closeAll();
  // Rewritten bitmaps leave their old slots behind in the heap.
  if (chunks > 1) sdx_vpack(existing, start, step);
  return count;
}

bool sdx_vpack(const std::string& indexArg, const Item& start, const Item& step) {
  // The index is copied record by record into a new table in a side folder. Empty values are not
  // written, so the copy's heap gets only the values in use. Deleted marks are kept.
  std::string index = xb::rdd::findExisting(xb::rdd::normalisePath(indexArg));
  std::string heap = xb::rdd::findExisting(VarHeap::pathFor(index));
  SideFolder side(index);
  if (!side.ok()) return false;
  std::string copy = side.file(xb::rdd::fileStem(index) + "tmp.dbf");
  if (!createIndexTable(copy)) return false;
  {
    ScopedAreas areas;
    WorkArea* to = areas.open(copy, false, false);
    WorkArea* from = to ? areas.open(index, true, true) : nullptr;
    if (!from) return false;
    Progress progress(start, step);
    uint32_t count = from->recCount();
    progress.start(count);
    for (uint32_t r = 1; r <= count; ++r) {
      // The step's result is not checked, so a cancel does not stop the copy.
      progress.step(r);
      if (!from->goTo(r) || !to->append(true)) return false;
      Item v = from->getValue(1);
      if (!v.asString().empty() && !to->putValue(1, v)) return false;
      if (from->deleted() && !to->deleteRec()) return false;
    }
  }
  // The index and its heap are switched in together (table_switch.h): a
  // kill leaves both old or both new.
  int osError = 0;
  return switch_table_files(
      index, {{VarHeap::pathFor(copy), heap, side.file("old.vdx")}, {copy, index, side.file("old.sdx")}},
      &osError);
}

namespace {

Item fnSdx(xb::Args& a) {
  std::string table = a.isString(0) ? std::string(a.strAt(0)) : current_table_name();
  int64_t first = a.intAt(1, 1);
  // A missing table argument means the current table. `first` is held to 1 through 0xFFFFFFFF.
  return xb::num(sdx_build(table, first < 1 ? 1 : static_cast<uint32_t>(std::min<int64_t>(first, 0xFFFFFFFF)), a[2],
                           a[3]));
}

Item argError(xb::Args& a, const std::string& why) {
  xb::errorRT(xb::EG_ARG, 1, a.name(), a.all(), "Argument error: " + why);
  return Item();
}

Item fnSdxAddRecord(xb::Args& a) {
  xb::ArrayObj* maps = a[0].asArray();
  int64_t n = a.intAt(1, -1);
  int64_t length = a.intAt(3, -1);
  if (!maps || maps->items.size() < 256) return argError(a, "the bitmaps must be an array of 256 arrays");
  if (n < 0 || n > 0xFFFFFFFFll || length < 0 || length > 0xFFFFFFFll)
    return argError(a, "the record position and the bitmap length must be numbers of 0 or more");
  std::string_view text = a.strAt(2);
  // Each character is paired with the next one, and the last character is paired with 0. For "AB",
  // bit n is set in maps[65][66] and in maps[66][0]. The strings are replaced inside the caller's
  // arrays.
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned c1 = static_cast<unsigned char>(text[i]);
    unsigned c2 = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    xb::ArrayObj* row = maps->items[c1].asArray();
    if (!row || row->items.size() < 256 || !row->items[c2].isString())
      return argError(a, "the bitmaps must be arrays of 256 strings");
    std::string bits = row->items[c2].asString();
    set_slice_bit(bits, static_cast<uint32_t>(n), static_cast<size_t>(length));
    row->items[c2] = xb::str(std::move(bits));
  }
  return Item();
}

Item fnZeroPack(xb::Args& a) { return xb::str(zero_pack(a.strAt(0))); }
Item fnZeroUnpack(xb::Args& a) { return xb::str(zero_unpack(a.strAt(0))); }

Item fnPutBack(xb::Args& a) {
  int64_t k = a.intAt(2);
  int64_t length = a.intAt(3);
  if (k < 1 || k > 0xFFFFFFFFll || length < 1 || length > 0xFFFFFFFll)
    return argError(a, "the chunk number and the slice length must be 1 or more");
  WorkArea* w = xb::rdd::currentOrError("PUTBACK");
  if (!w) return Item();
  std::string merged =
      put_back(std::string(a.strAt(0)), a.strAt(1), static_cast<uint32_t>(k), static_cast<size_t>(length));
  // The merged bitmap goes into field 1 of the current record of the current area.
  return xb::lgc(w->putValue(1, xb::str(zero_pack_always(merged))));
}

Item fnVPack(xb::Args& a) { return xb::lgc(sdx_vpack(std::string(a.strAt(0)), a[1], a[2])); }

}  // namespace

void register_substring_index_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"SDX", fnSdx, xb::kSideEffect},
      {"SDX_ADD_RECORD", fnSdxAddRecord},
      {"ZEROPACK", fnZeroPack},
      {"ZEROUNPACK", fnZeroUnpack},
      {"PUTBACK", fnPutBack, xb::kSideEffect},
      {"VPACK", fnVPack, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
  // The fast-append functions are registered together with these.
  register_fast_append_functions();
}

}  // namespace lexmere::db
