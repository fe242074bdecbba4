/*
 * Renumbers the link marks stored in text fields after records of a table move, in the table
 * itself and in every registered table whose lookup entries name it. relink takes a MarkRule that
 * maps a record number to its change. For each table to rewrite, it uses the current area or a
 * temporary CommandArea and calls rewriteArea, which walks every record's C, V and M fields and
 * adds counts to one RelinkOutcome. relink_ranges, RELINK, LINKTRANS and EVALSWAPPED all feed
 * rules into this path, and the original area and record are restored at the end.
 */
#include "dbwin/relink.h"

#include <cstdlib>

#include "db/assist_support.h"
#include "db/db_registry.h"
#include "db/field_ref.h"
#include "db/inf_file.h"
#include "db/locked_replace.h"
#include "db/table_use.h"
#include "dbwin/script_calls.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "shell/log.h"
#include "shell/key_value_text.h"
#include "shell/paths.h"

namespace lexmere::dbwin {

namespace {

using xb::Item;
using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

// Only fields of types C, V and M are scanned for marks.
bool holdsMarks(char type) { return type == 'C' || type == 'V' || type == 'M'; }

// A lookup[n] value of a table as a path: backslashes as "/", a name
// without a folder taken from the table's folder, ".dbf" added to a name
// without an extension.
std::string lookupPath(const std::string& referrer, const std::string& value) {
  std::string path = shell::path_slashes(shell::trim_blanks(value));
  if (path.empty()) return path;
  // A relative name is taken from the referrer's folder, then given ".dbf" when it has no
  // extension.
  if (path.front() != '/') path = shell::path_dirname(referrer) + path;
  if (!shell::path_has_extension(path)) path += ".dbf";
  return path;
}

// The slots of a table's lookup[n] keys that name `target`.
std::vector<long> slotsNaming(const std::string& referrer, const std::string& target) {
  std::vector<long> slots;
  Item entries = db::inf_get(db::inf_load(db::inf_path_for(referrer)), "lookup[]", false);
  for (const Item& e : entries.elements()) {
    std::span<Item> pair = e.elements();
    // Entries without a numeric slot of at least 1, or without a value, are skipped.
    if (pair.size() < 2 || !pair[0].isNumeric() || pair[0].asInt() < 1) continue;
    // A table may name the target under several slots; each one is returned and rewritten
    // separately.
    if (shell::path_same_table(lookupPath(referrer, pair[1].asString()), target)) slots.push_back(pair[0].asInt());
  }
  return slots;
}

// Rewrites the marks of one prefix in every record of the table in the
// current area. While the file lock can be had the values are put under it
// (one lock for the whole walk); otherwise each through LXREPLACE, which
// locks its record and reports one in use.
void rewriteArea(const std::string& table, const std::string& prefix, const MarkRule& rule, RelinkOutcome& out) {
  WorkArea* w = AreaTable::global().currentArea();
  if (!w) return;
  std::vector<int> fields;
  for (int pos = 1; pos <= w->fieldCount(); ++pos)
    if (holdsMarks(w->fields()[pos - 1].type)) fields.push_back(pos);
  bool fileLocked = false;
  // While CACHEING is true no file lock is tried, so each value goes through LXREPLACE.
  bool logging = call("CACHEING").asLogical();
  // If the area is already file-locked, fileLocked stays false: values go through lx_replace and
  // the lock held before is not released here.
  if (!logging && !w->fileLocked()) w->lock(xb::rdd::LockKind::File, 0, fileLocked);
  uint32_t count = w->recCount();
  std::string rewritten;
  for (uint32_t rec = 1; rec <= count; ++rec) {
    w->goTo(rec);
    for (int pos : fields) {
      Item v = w->getValue(pos);
      // rewrite_link_marks returns false when nothing changed, and such values are not written.
      if (!v.isString() || !rewrite_link_marks(v.asString(), prefix, rule, rewritten)) continue;
      bool stored = fileLocked ? w->putValue(pos, xb::str(rewritten)) : db::lx_replace(xb::num(pos), xb::str(rewritten), Item());
      if (stored) {
        ++out.rewritten;
      } else {
        ++out.unstored;
        // A failed store is counted and logged, and the walk goes on.
        shell::log_text("WARNING: " + table + ": record " + std::to_string(rec) + ", field " +
                        w->fields()[pos - 1].name + ": link marks not rewritten");
      }
    }
  }
  // Flushes and unlocks only when this function took the lock.
  if (fileLocked) {
    w->flush();
    w->unlock(0);
  }
}

Item fnRelink(xb::Args& a) {
  RelinkOutcome out;
  if (a.isString(0)) {
    // With a string first argument, that table is relinked by a sort map file; otherwise the first
    // argument holds ranges for the current table.
    std::vector<uint32_t> map = read_sort_map(std::string(a.strAt(1)));
    out = relink(std::string(a.strAt(0)), [&map](uint32_t r) { return change_by_map(map, r); });
  } else {
    RenumberRanges ranges = RenumberRanges::from_item(a[0]);
    out = relink("", [&ranges](uint32_t r) { return ranges.change_for(r); });
  }
  // Returns the number of values that could not be rewritten.
  return xb::num(out.unstored);
}

Item fnLinkTrans(xb::Args& a) {
  return xb::str(link_trans(std::string(a.strAt(0)), std::string(a.strAt(1)), a[2], RenumberRanges::from_item(a[3])));
}

Item fnEvalSwapped(xb::Args& a) {
  int64_t x = a.intAt(0), y = a.intAt(1);
  // Non-positive or equal record numbers do nothing.
  if (x < 1 || y < 1 || x == y) return Item();
  // With x = 3 and y = 7, marks to 3 move by +4 and marks to 7 by -4.
  relink_ranges({{x, x, y - x}, {y, y, x - y}});
  return Item();
}

}  // namespace

RelinkOutcome relink(const std::string& tableName, const MarkRule& rule) {
  AreaTable& areas = AreaTable::global();
  int selected = areas.current();
  WorkArea* current = areas.currentArea();
  std::string currentTable = db::current_table_name();
  // An empty name means the current table; any other name is resolved to a full path.
  std::string table = tableName.empty() ? currentTable : shell::path_get_full(db::table_file_name(tableName));
  RelinkOutcome out;
  // Without a table the outcome is empty and nothing is rewritten.
  if (table.empty()) return out;
  uint32_t record = current ? current->recNo() : 0;
  // Rewrites a table's marks of a slot: in the current area when it holds
  // that table, else in an area of its own.
  auto rewriteTable = [&](const std::string& t, long slot) {
    // An error of the run time ends the step (the error handler has
    // reported it).
    run_trapped([&] {
      // When the target is the current table, the caller's area is selected again before it is
      // rewritten.
      if (current && shell::path_same_table(t, currentTable)) {
        areas.select(selected);
        rewriteArea(t, link_mark_prefix(slot), rule, out);
        return true;
      }
      // Any other table is opened in a CommandArea for the step; a table that does not open is
      // skipped.
      db::assist::CommandArea area(t);
      if (area.ok()) rewriteArea(t, link_mark_prefix(slot), rule, out);
      return true;
    });
  };

  // Only a table in the registry has its self-references rewritten, under the prefix of slot 0.
  if (db::dbreg_contains(table)) {
    shell::log_text("NOTE: " + table + ": Rewriting self-references");
    rewriteTable(table, 0);
  }
  std::vector<std::string> referrers;
  run_trapped([&] {
    // If the inventory fails, referrers stays empty and only self-references are rewritten.
    referrers = db::dbreg_inventory();
    return true;
  });
  for (const std::string& referrer : referrers) {
    for (long slot : slotsNaming(referrer, table)) {
      shell::log_text("NOTE: Rewriting references in " + referrer);
      rewriteTable(referrer, slot);
    }
  }
  areas.select(selected);
  // The record is restored only when the same area is still current and a record was there.
  if (current && areas.currentArea() == current && record > 0) current->goTo(record);
  if (out.unstored > 0) {
    shell::log_text("WARNING: " + table + ": " + std::to_string(out.unstored) +
                    " values with link marks could not be rewritten");
  }
  return out;
}

RelinkOutcome relink_ranges(const std::vector<RenumberRange>& list) {
  RenumberRanges ranges(list);
  return relink("", [&ranges](uint32_t r) { return ranges.change_for(r); });
}

std::vector<uint32_t> read_sort_map(const std::string& mapFile) {
  std::vector<uint32_t> map;
  if (mapFile.empty()) return map;
  run_trapped([&] {
    db::assist::CommandArea area(mapFile, "DBFNTX", "", true);
    if (!area.ok()) return false;
    WorkArea& m = area.area();
    uint32_t count = m.recCount();
    map.reserve(count);
    for (uint32_t rec = 1; rec <= count; ++rec) {
      m.goTo(rec);
      std::string text(shell::trim_blanks(m.getValue(1).asString()));
      char* end = nullptr;
      unsigned long long n = std::strtoull(text.c_str(), &end, 10);
      // Invalid or out-of-range entries map to 0: "12" gives 12, while "12a" and "" give 0.
      bool valid = !text.empty() && *end == '\0' && n <= UINT32_MAX;
      map.push_back(valid ? static_cast<uint32_t>(n) : 0);
    }
    return true;
  });
  return map;
}

std::string link_trans(const std::string& text, const std::string& prefix, const Item& field,
                       const RenumberRanges& ranges) {
  std::string rewritten;
  if (!rewrite_link_marks(text, prefix, [&ranges](uint32_t r) { return ranges.change_for(r); }, rewritten))
    return text;
  // Only changed text is written, to the given field, and the rewritten text is returned.
  db::lx_replace(field, xb::str(rewritten), Item());
  return rewritten;
}

void register_relink_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"RELINK", fnRelink, xb::kSideEffect},
      {"LINKTRANS", fnLinkTrans, xb::kSideEffect},
      {"EVALSWAPPED", fnEvalSwapped, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::dbwin
