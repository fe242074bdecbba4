#include "db/table_sort.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "db/assist_support.h"
#include "db/file_replace.h"
#include "db/lxm_area.h"
#include "db/progress_blocks.h"
#include "db/table_in_use.h"
#include "db/table_layout.h"
#include "db/table_code_page.h"
#include "db/table_switch.h"
#include "db/table_use.h"
#include "db/temp_names.h"
#include "runtime/core/error.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/registry.h"
#include "runtime/core/sets.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/target_apart.h"
#include "shell/log.h"
#include "shell/native_block.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

constexpr size_t kDescriptorSize = 32;
// Descriptor bytes 12-15: the V mark and the displacement bytes beside it.
constexpr size_t kMarkOffset = 12;
constexpr size_t kMarkSize = 4;

bool readAll(const std::string& path, size_t offset, size_t size, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  out.assign(size, '\0');
  ssize_t got = ::pread(fd, out.data(), size, static_cast<off_t>(offset));
  ::close(fd);
  return got == static_cast<ssize_t>(size);
}

// The header bytes of a table file ("" when it cannot be read).
std::string tableHeader(const std::string& path) {
  std::string head;
  if (!readAll(path, 0, kDescriptorSize, head)) return {};
  size_t length = static_cast<unsigned char>(head[8]) | static_cast<unsigned char>(head[9]) << 8;
  return readAll(path, 0, length, head) ? head : std::string();
}

// Gives the V fields of the copy their marks back, from the original's
// descriptors (same fields in the same order).
bool restoreVarMarks(const std::string& copy, const std::string& originalHeader, const std::vector<size_t>& varFields) {
  int fd = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t i : varFields) {
    size_t at = kDescriptorSize + kDescriptorSize * i + kMarkOffset;
    ok = ok && at + kMarkSize <= originalHeader.size() &&
         xb::io::ops().pwrite(fd, originalHeader.data() + at, kMarkSize, static_cast<off_t>(at)) ==
             static_cast<ssize_t>(kMarkSize);
  }
  ok = ok && xb::io::ops().sync(fd, false) == 0;
  return xb::io::ops().close(fd) == 0 && ok;
}

// The sorted copy's files take the target's names, switched in together
// over a table that exists (table_switch.h), so that a kill at any instant
// leaves the target's former files or the copy's, and never the one table
// beside the other's memo or heap file. A companion the copy does not have
// is no longer the target's afterwards, except those in `keep`.
bool moveIntoPlace(const std::string& copyStem, const std::string& target, bool keepTargetHeap, int* osError) {
  const std::vector<std::string> keep =
      keepTargetHeap ? std::vector<std::string>{".var", ".vdx"} : std::vector<std::string>{};
  return put_table_in_place(copyStem + ".dbf", xb::rdd::findExisting(target + ".dbf"),
                            {".dbt", ".fpt", ".var", ".vdx"}, keep, osError);
}

// Whether the order lists every record of the table (no condition, keys
// not unique), so that a walk of it meets every record the table shows.
bool listsEveryRecord(WorkArea& w) {
  return !w.orderInfo(xb::rdd::DBOI_ISCOND, {}, Item()).asLogical() &&
         !w.orderInfo(xb::rdd::DBOI_UNIQUE, {}, Item()).asLogical();
}

// The records a walk of the table shows: all, or under SET DELETED those
// not deleted.
uint32_t recordsShown(WorkArea& w) {
  uint32_t count = w.recCount();
  if (!xb::sets().deleted) return count;
  uint32_t shown = 0;
  for (uint32_t r = 1; r <= count; ++r) {
    w.goTo(r);
    if (!w.deleted()) ++shown;
  }
  return shown;
}

// Whether the keys of a walk of the order come in its order: a key that
// changed while the index was not open leaves its record in its old place.
class KeyOrderCheck {
 public:
  explicit KeyOrderCheck(WorkArea& w)
      : w_(w),
        descend_(w.orderInfo(xb::rdd::DBOI_ISDESC, {}, Item()).asLogical()),
        keySize_(static_cast<size_t>(w.orderInfo(xb::rdd::DBOI_KEYSIZE, {}, Item()).asInt())) {}

  // Takes the key of the record the walk stands on; false once a key came
  // before the one of the record visited before it.
  bool next() {
    Item key = w_.orderInfo(xb::rdd::DBOI_KEYVAL, {}, Item());
    bool inOrder = last_.isNil() || (descend_ ? compare(last_, key) >= 0 : compare(key, last_) >= 0);
    last_ = key;
    return inOrder;
  }

 private:
  // As the index compares keys: text as its bytes padded to the key's size.
  int compare(const Item& a, const Item& b) const {
    if (a.isString() && b.isString()) {
      std::string x = a.asString().substr(0, keySize_), y = b.asString().substr(0, keySize_);
      x.resize(keySize_, ' ');
      y.resize(keySize_, ' ');
      return x.compare(y);
    }
    double x = a.isDate() ? a.asDate() : a.isLogical() ? a.asLogical() : a.asDouble();
    double y = b.isDate() ? b.asDate() : b.isLogical() ? b.asLogical() : b.asDouble();
    return x < y ? -1 : x > y ? 1 : 0;
  }

  WorkArea& w_;
  bool descend_;
  size_t keySize_;
  Item last_;
};

// Whether a walk of the index, from the top or from the record `from`,
// meets the records' keys in its order. The table is read through its own
// driver, which gives V fields their values (the copy's plain driver reads
// their references), in the mode of the copy's open (exclusive when the
// table itself is replaced). An index that does not open here is left to
// the copy's open to report.
bool keysComeInOrder(const std::string& table, const std::string& index, std::optional<uint32_t> from,
                     bool exclusive) {
  assist::CommandArea walk(table, "", "", !exclusive, exclusive);
  if (!walk.ok() || !walk.area().orderListAdd(index, "")) return true;
  WorkArea& w = walk.area();
  if (from) w.goTo(*from);
  else w.goTop();
  KeyOrderCheck order(w);
  for (; !w.eof(); w.skip(1))
    if (!order.next()) return false;
  return true;
}

// The copy in index order into the temporary table, of every record or of
// those from `from` on (rest); false when it failed or the step block
// cancelled it.
bool copySorted(WorkArea& src, const std::string& tempStem, std::optional<uint32_t> from,
                const ProgressBlocks& progress) {
  progress.start(static_cast<long>(src.recCount()));
  if (from) src.goTo(*from);
  else src.goTop();
  bool cancelled = false;
  xb::rdd::TransferSpec spec;
  spec.path = tempStem + ".dbf";
  spec.driver = "DBFNTX";
  spec.scope.rest = true;
  spec.scope.whileBlock = shell::make_native_block([&](std::span<const Item>) -> Item {
    cancelled = cancelled || !progress.step(static_cast<long>(src.recNo()));
    return xb::lgc(!cancelled);
  });
  return xb::rdd::copyTo(src, spec) && !cancelled;
}

// The records of the copy; nullopt when it does not open as a table.
std::optional<uint32_t> recordsIn(const std::string& path) {
  assist::CommandArea check(path, "DBFNTX", "", true);
  if (!check.ok()) return std::nullopt;
  return check.area().recCount();
}

void reportNothingReplaced(const std::string& text) {
  shell::log_text("ERROR: " + text);
  assist::error_box(text);
}

void reopenInCurrentArea(const std::string& path) {
  UseRequest r;
  r.file = path;
  lx_use(r);
}

// The position of each record (by record number, 0: not in the order) in a
// walk of the area in its order; the area's record stays current.
std::vector<long> walkPositions(WorkArea& w) {
  std::vector<long> positions(w.recCount(), 0);
  const uint32_t at = w.recNo();
  long position = 0;
  for (w.goTop(); !w.eof(); w.skip(1))
    if (w.recNo() >= 1 && w.recNo() <= positions.size()) positions[w.recNo() - 1] = ++position;
  w.goTo(at);
  return positions;
}

// The positions of the held area's records in the index's order. The
// index is put in force for the walk; the area's own order list, its order
// in force and its record are what they were afterwards.
std::optional<std::vector<long>> positionsInHeldArea(WorkArea& w, const std::string& index,
                                                     std::string* why) {
  const std::string indexFile = xb::rdd::findExisting(index);
  const int count = static_cast<int>(w.orderInfo(xb::rdd::DBOI_ORDERCOUNT, {}, Item()).asInt());
  const int focus = static_cast<int>(w.orderInfo(xb::rdd::DBOI_NUMBER, {}, Item()).asInt());
  std::vector<std::string> bags;
  int found = 0;
  for (int n = 1; n <= count; ++n) {
    bags.push_back(w.orderInfo(xb::rdd::DBOI_FULLPATH, {Item::integer(n), ""}, Item()).asString());
    if (!found && xb::rdd::sameFile(bags.back(), indexFile)) found = n;
  }
  const bool added = !found;
  if (added && !w.orderListAdd(index, "")) {
    *why = "its index " + index + " cannot be opened";
    return std::nullopt;
  }
  w.orderListFocus({Item::integer(added ? count + 1 : found), ""});
  std::vector<long> positions = walkPositions(w);
  if (added) {
    w.orderListClear();
    for (const std::string& bag : bags) w.orderListAdd(bag, "");
  }
  w.orderListFocus({Item::integer(focus), ""});
  return positions;
}

// The positions of the table's records in the index's order. The table is
// opened again for the walk; one this program holds exclusively cannot be,
// and is walked in the work area that holds it (unless a filter there
// would hide records from the walk).
std::optional<std::vector<long>> positionsInOrder(const std::string& table, const std::string& index,
                                                  std::string* why) {
  try {
    // A table held exclusively fails this open: the error is expected, not
    // the user's to see.
    xb::ErrorBlockScope quiet{Item()};
    assist::CommandArea source(table, "", "", true);
    if (source.ok() && source.area().orderListAdd(index, "")) return walkPositions(source.area());
  } catch (const xb::ErrorThrow&) {
  }
  WorkArea* held = assist::current_area();
  if (!held || !xb::rdd::sameFile(assist::table_path(*held), table)) {
    *why = "the table " + table + " cannot be read in the order of " + index;
    return std::nullopt;
  }
  if (held->hasFilter()) {
    *why = table + " is open here with a filter, which would hide records from its new order";
    return std::nullopt;
  }
  return positionsInHeldArea(*held, index, why);
}

Item fnSort(xb::Args& a) {
  return xb::str(sort_table(std::string(a.strAt(0)), a.logAt(1), a[2], a[3]));
}

Item fnBuildTmpFile(xb::Args& a) {
  return xb::str(build_sort_map(std::string(a.strAt(0)), std::string(a.strAt(1)), nullptr));
}

}  // namespace

std::string sort_table(const std::string& targetName, bool rest, const Item& start, const Item& step) {
  WorkArea* w = assist::current_area();
  if (!w) return {};
  w->flush();
  std::string table = assist::table_path(*w);
  // The copy is made through the plain driver, which takes the bytes as
  // they are: a table in another code page would give a copy read as the
  // legacy text, or be written over in its own place.
  if (const TableCodePage cp = table_code_page(table); cp.kind != TableCodePage::Kind::Legacy) {
    reportNothingReplaced("Could not sort " + table + ": " + code_page_text(cp) +
                          ", which Lexmere reads but does not write. Copy it into a table of Lexmere's own "
                          "(COPY TO) and sort that.");
    return {};
  }
  std::string target = xb::rdd::replaceExtension(assist::trim(targetName), "");
  if (target.find('/') == std::string::npos) target = xb::rdd::folderOf(table) + target;
  std::string index = target + ".ntx";
  std::string header = tableHeader(table);
  std::vector<size_t> varFields;
  for (size_t i = 0; i < w->fields().size(); ++i)
    if (w->fields()[i].type == 'V') varFields.push_back(i);
  std::string heap = w->info(DBI_LXM_VARNAME, Item()).asString();
  // The rest begins at the current record (none past the end).
  const uint32_t from = w->eof() ? w->recCount() + 1 : w->recNo();
  bool sameTable = shell::path_same_table(shell::path_get_full(table), shell::path_get_full(target + ".dbf"));
  // Onto itself under its own name the table is sorted in place; under
  // another name of one of its files it would be destroyed.
  if (!sameTable) {
    const std::string clash =
        xb::rdd::targetClash(table, xb::rdd::FileKind::Table, target + ".dbf", xb::rdd::FileKind::Table);
    if (!clash.empty()) {
      reportNothingReplaced(clash);
      return {};
    }
  }
  ProgressBlocks progress(start, step);
  assist::BusyTable busy(table);
  lx_use_close();

  // No other open of the target, in this program or another, may live on
  // past the switch of its files: it would go on reading and writing files
  // that are no longer the table's. Another target is held by the lock
  // every open of a table takes, from here until its files are replaced;
  // the table itself by its exclusive open for the copy, which takes over
  // from the lock (the lock tells the user what an open that fails would
  // only tell the error handler).
  std::string targetFile = xb::rdd::findExisting(target + ".dbf");
  // A switch of the target that a killed process left is settled first, as
  // the next open would: until then its backups may be the only copies of
  // the target's files, and no new switch may begin.
  std::string problem;
  if (!settle_table_switch(targetFile, &problem)) {
    reportNothingReplaced(problem);
    reopenInCurrentArea(table);
    return {};
  }
  std::unique_ptr<xb::rdd::DbFile> targetHeld;
  if (xb::rdd::fileExists(targetFile)) {
    targetHeld = open_table_exclusively(targetFile);
    if (!targetHeld) {
      report_table_in_use(targetFile);
      reopenInCurrentArea(table);
      return {};
    }
    if (sameTable) targetHeld.reset();
  }

  // The copy is made in a work folder beside the target, which goes with
  // whatever of the copy is still in it (one a killed sort left goes at a
  // later cleaning of the folder).
  remove_abandoned_work_files(xb::rdd::folderOf(target).empty() ? "." : xb::rdd::folderOf(target));
  SideFolder side(target + ".dbf");
  std::string tempStem = side.ok() ? side.file(xb::rdd::fileStem(target)) : std::string();
  // Whatever stops the sort (a cancel, a failure, an error the handler
  // breaks on) leaves the table as it was and open again.
  auto abandon = [&] {
    targetHeld.reset();
    reopenInCurrentArea(table);
  };
  const std::optional<uint32_t> scopeFrom = rest ? std::optional<uint32_t>(from) : std::nullopt;
  const std::string mismatch = "The index " + index + " does not match " + table + ": ";
  const std::string rebuild = " Nothing was replaced; build the index again and sort once more.";
  bool done = false;
  try {
    // An index whose keys changed while it was not open lists records in
    // their former places: a copy in its order would not be sorted.
    const bool inOrder = keysComeInOrder(table, index, scopeFrom, sameTable);
    if (!inOrder)
      reportNothingReplaced(mismatch + "its keys do not come in the order of the records' values." + rebuild);
    // Read-write, as an exclusive open must be, when the table itself is
    // replaced; nothing is written through it.
    assist::CommandArea source(table, "DBFNTX", "", !sameTable, sameTable);
    WorkArea* src = source.ok() ? &source.area() : nullptr;
    done = inOrder && src && !tempStem.empty() && !header.empty() && src->orderListAdd(index, "");
    // An index out of date with the table (records added while it was not
    // open) would leave records out of the copy: the copy of an index that
    // lists every record must hold every record the table shows. A copy
    // put in the table's own place must hold them all, whatever the index
    // lists and wherever the copy begins.
    const bool everyRecord = done && listsEveryRecord(*src);
    std::optional<uint32_t> shown;
    if (done && (sameTable || (!rest && everyRecord))) shown = recordsShown(*src);
    done = done && copySorted(*src, tempStem, scopeFrom, progress);
    if (done && !varFields.empty()) {
      done = restoreVarMarks(tempStem + ".dbf", header, varFields) &&
             (sameTable || heap.empty() || copy_file_safely(heap, tempStem + ".var"));
    }
    std::optional<uint32_t> copied = done ? recordsIn(tempStem + ".dbf") : std::nullopt;
    done = copied.has_value();
    if (copied && shown && *copied != *shown) {
      const std::string gave = std::to_string(*copied) + " of its " + std::to_string(*shown) + " records.";
      const std::string elsewhere = " Nothing was replaced; sort onto another table, or ";
      if (rest)
        reportNothingReplaced("Sorting " + table + " onto itself from the current record gave " + gave + elsewhere +
                              "the whole table.");
      else if (!everyRecord)
        reportNothingReplaced("The index " + index + " does not list every record of " + table +
                              ": sorting by it gave " + gave + elsewhere + "by an index of every record.");
      else
        reportNothingReplaced(mismatch + "sorting by it gave " + gave + rebuild);
      done = false;
    }
    int osError = 0;
    if (done && !moveIntoPlace(tempStem, target, sameTable && !varFields.empty(), &osError)) {
      reportNothingReplaced("Cannot replace " + targetFile + " by the sorted copy: " + std::strerror(osError));
      done = false;
    }
  } catch (...) {
    abandon();
    throw;
  }
  if (!done) {
    abandon();
    return {};
  }
  targetHeld.reset();
  reopenInCurrentArea(target + ".dbf");
  std::remove(index.c_str());
  return target + ".dbf";
}

std::string build_sort_map(const std::string& tableName, const std::string& index, std::string* why) {
  std::string ignored;
  if (!why) why = &ignored;
  std::string table = xb::rdd::findExisting(table_file_name(tableName));
  // The order is read before the map is made: an order that cannot be read
  // leaves no map behind.
  std::optional<std::vector<long>> positions = positionsInOrder(table, index, why);
  if (!positions) return {};
  std::string map = create_unique_file(xb::rdd::folderOf(table), "sort_", ".tmp");
  if (map.empty()) {
    *why = "no sort map can be made in the folder of " + table;
    return {};
  }
  std::vector<xb::rdd::FieldSpec> structure = {
      {"FIELD_NAME", "C", 10, 0}, {"FIELD_TYPE", "C", 1, 0}, {"FIELD_LEN", "N", 4, 0}, {"FIELD_DEC", "N", 3, 0}};
  bool written = xb::rdd::createTable(map, structure, "DBFNTX", std::nullopt, "");
  if (written) {
    assist::CommandArea sortMap(map, "DBFNTX");
    bool locked = false;
    written = sortMap.ok() && sortMap.area().lock(xb::rdd::LockKind::File, 0, locked) && locked;
    WorkArea* m = written ? &sortMap.area() : nullptr;
    for (size_t i = 0; written && i < positions->size(); ++i) written = m->append(false);
    for (size_t r = 0; written && r < positions->size(); ++r)
      if ((*positions)[r])
        written =
            m->goTo(static_cast<uint32_t>(r + 1)) && m->putValue(1, xb::str(std::to_string((*positions)[r])));
    if (m) m->unlock(0);
  }
  if (!written) {
    std::remove(map.c_str());
    *why = "the sort map " + map + " could not be written";
    return {};
  }
  return map;
}

void register_table_sort() {
  static const xb::FuncDef defs[] = {
      {"SORT", fnSort, xb::kSideEffect},
      {"BUILDTMPFILE", fnBuildTmpFile, xb::kSideEffect},
  };
  xb::Registry::global().add(defs);
}

}  // namespace lexmere::db
