#include "dbwin/table_pack.h"

#include <algorithm>
#include <string>

#include "db/assist_support.h"
#include "db/db_registry.h"
#include "db/field_ref.h"
#include "db/heap_pack.h"
#include "db/locked_replace.h"
#include "db/lxm_area.h"
#include "db/record_commands.h"
#include "db/table_use.h"
#include "dbwin/progress_blocks.h"
#include "dbwin/relink.h"
#include "dbwin/script_calls.h"
#include "runtime/core/error.h"
#include "runtime/core/macro.h"
#include "runtime/core/stored_evaluation.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "runtime/rdd/rdd_codes.h"
#include "shell/log.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

const char kPackTitle[] = "Pack";
// The heap copy's progress: every hundredth record, and the Break key stops
// the copy (the heap then stays as it was).
const char kPackProgress[] =
    "{|| If( RecNo() % 100 == 0, unsafeString(\"Packing record \" + LTrim(Str(RecNo()))), .T. ) }";

// How the table was open, to open it again so after each step.
struct OpenState {
  std::string table;
  std::string alias;
  std::string filter;
  bool filterStored = false;  // read from the table's description: restricted
  std::string index;  // the active index file, "" for none
  bool shared = true;
  int area = 0;
};

OpenState stateOf(WorkArea& w) {
  OpenState s;
  s.table = db::current_table_name();
  s.alias = w.alias();
  s.filter = w.filterText();
  s.filterStored = xb::evaluatesStored(w.filterBlock());
  s.index = text_of(call("ORDFNAME"));
  s.shared = w.info(xb::rdd::DBI_SHARED, Item()).asLogical();
  s.area = AreaTable::global().current();
  return s;
}


// Opens the table again as it was; with rebuild, its index is made anew
// from its key and opened with it.
bool reopen(const OpenState& s, bool rebuild) {
  AreaTable& t = AreaTable::global();
  t.select(s.area);
  bool opened = run_trapped([&] { return db::open_in_current_area(s.table, s.shared, false); });
  WorkArea* w = t.currentArea();
  if (!opened || !w) return false;
  if (!s.alias.empty()) w->setAlias(s.alias);
  if (!s.filter.empty()) {
    unsigned flags = s.filterStored ? xb::macro::kNoSideEffects : xb::macro::kDefault;
    run_trapped([&] { return w->setFilter(Item::block(xb::macro::compile(s.filter, flags)), s.filter); });
  }
  if (rebuild && !s.index.empty()) {
    call("LXSETINDEX", {xb::str(s.index)});
    run_trapped([&] { return db::rebuild_index(s.index); });
    call("LXSETINDEX", {xb::str(s.index)});
  }
  return true;
}

// The refusal of a pack that another program's open of the table stops,
// and what stays of the table.
std::string notExclusive(const std::string& table, const std::string& stays) {
  return "The table " + table + " cannot be opened exclusively: " + stays + ".";
}

// Which records are deleted; note records are recalled first when asked.
std::vector<bool> deletedRecords(WorkArea& w, bool recallNotes) {
  std::vector<bool> deleted;
  uint32_t count = w.recCount();
  deleted.reserve(count);
  for (uint32_t r = 1; r <= count; ++r) {
    w.goTo(r);
    if (recallNotes && call("ISNOTE").asLogical()) w.recall();
    deleted.push_back(w.deleted());
  }
  return deleted;
}

Item fnPack(xb::Args& a) { return xb::lgc(pack_table(a.logAt(0), a.logAt(1))); }

}  // namespace

std::vector<RenumberRange> pack_ranges(const std::vector<bool>& deleted) {
  std::vector<RenumberRange> ranges;
  int64_t removed = 0;
  size_t n = deleted.size();
  for (size_t i = 0; i < n;) {
    size_t j = i;
    bool gone = deleted[i];
    while (j < n && deleted[j] == gone) ++j;
    auto first = static_cast<int64_t>(i) + 1, last = static_cast<int64_t>(j);
    if (gone) {
      ranges.push_back({first, last, 0});
      removed += last - first + 1;
    } else if (removed > 0) {
      ranges.push_back({first, last, -removed});
    }
    i = j;
  }
  return ranges;
}

void replay_change_log(const Item& entries, const RenumberRanges& ranges) {
  WorkArea* w = AreaTable::global().currentArea();
  if (!w) return;
  std::string table = db::current_table_name();
  for (const Item& e : entries.elements()) {
    std::span<Item> v = e.elements();
    if (v.size() < 4 || !v[0].isNumeric() || v[0].asInt() < 1 || v[0].asInt() > UINT32_MAX) continue;
    auto record = static_cast<uint32_t>(v[0].asInt());
    MarkChange c = ranges.change_for(record);
    if (c.fate == MarkFate::Remove) {
      shell::log_text("WARNING: " + table + ": the edit of field " + std::string(v[1].str()) + " in record " +
                      std::to_string(record) + " is dropped: the record was packed away");
      continue;
    }
    if (c.fate == MarkFate::Renumber) record = c.record;
    if (!w->goTo(record) || w->eof()) continue;
    run_trapped([&] { return db::lx_replace(v[1], v[2], v[3]); });
  }
}

bool pack_table(bool heap, bool heapOnly) {
  AreaTable& t = AreaTable::global();
  WorkArea* w = t.currentArea();
  if (!w) return false;
  OpenState state = stateOf(*w);
  if (!shell::path_find_existing(xb::rdd::replaceExtension(state.table, ".stm")).empty()) {
    show_message("STM file detected: please use the NOTEFIELD procedure before packing!", kPackTitle);
    return false;
  }
  uint32_t record = w->recNo();
  db::assist::BusyTable busy(state.table);
  bool granted = false;
  if (!run_trapped([&] { return w->lock(xb::rdd::LockKind::File, 0, granted); }) || !granted) {
    show_message("The table " + state.table + " is in use: it cannot be packed now.", kPackTitle);
    return false;
  }
  if (w->info(db::DBI_LXM_VARNAME, Item()).asString().empty()) heap = false;
  if (heap) {
    // The heap's files are replaced only while no other program has the
    // table: it is taken exclusively for the whole pack, so that another
    // program's open refuses the pack at once, and says so, instead of
    // after the copy.
    w->unlock(0);
    t.close(state.area);
    if (!run_trapped([&] { return db::open_in_current_area(state.table, false, false); })) {
      show_message(notExclusive(state.table, "it is not packed"), kPackTitle);
      if (reopen(state, false)) t.currentArea()->goTo(record);
      return false;
    }
    w = t.currentArea();
  }

  bool failed = false;
  Item log = Item::array();
  if (heap) {
    call("CACHE", {xb::lgc(true)});
    call("CACHEING", {xb::lgc(true)});
    Item progress = progress_block(kPackProgress);
    failed = !run_trapped([&] {
      db::lxmrdd_var_pack(progress, Item());
      return true;
    });
    call("CACHEING", {xb::lgc(false)});
    log = call("CACHE");
  }

  std::vector<RenumberRange> ranges;
  bool packed = false;
  w = t.currentArea();
  if (!failed && !heapOnly && w) {
    std::vector<bool> deleted = deletedRecords(*w, !heap);
    if (std::find(deleted.begin(), deleted.end(), true) != deleted.end()) {
      ranges = pack_ranges(deleted);
      w->unlock(0);
      t.close(state.area);
      bool exclusive = run_trapped([&] { return db::open_in_current_area(state.table, false, false); });
      if (!exclusive) {
        show_message(notExclusive(state.table, "its deleted records stay"), kPackTitle);
        failed = true;
      } else {
        packed = run_trapped([&] { return t.currentArea()->pack(); });
        failed = !packed;
      }
      t.close(state.area);
    }
  }
  // Open again as it was (the heap copy leaves the index closed).
  t.select(state.area);
  if (WorkArea* open = t.currentArea()) {
    open->unlock(0);
    t.close(state.area);
  }
  if (!reopen(state, !failed)) return false;
  if (packed && db::dbreg_contains(state.table)) relink_ranges(ranges);
  replay_change_log(log, packed ? RenumberRanges(ranges) : RenumberRanges());
  call("CACHE", {xb::lgc(true)});
  if (WorkArea* again = t.currentArea()) {
    MarkChange c = packed ? RenumberRanges(ranges).change_for(record) : MarkChange{};
    again->goTo(c.fate == MarkFate::Renumber ? c.record : record);
  }
  return !failed;
}

void register_table_pack_functions() { xb::Registry::global().add("PACK", fnPack, xb::kSideEffect); }

}  // namespace lexmere::dbwin
