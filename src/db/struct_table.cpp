/*
 * Builds, extends and reads the structure table of a table. lx_create_struct creates the six-field
 * side table and fills it from the source table's fields, lx_append_struct adds rows for fields
 * the structure table in the current area lacks, and lx_read_struct_file answers its rows as
 * StructRow values. Other tables are opened through ScopedAreas, so each helper reselects the area
 * that was selected before. The three are registered as script functions at the end.
 */
#include "db/struct_table.h"

#include <set>

#include "db/scoped_areas.h"
#include "db/table_layout.h"
#include "db/table_create.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/db_file.h"
#include "runtime/rdd/path_util.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

using xb::Item;
using xb::rdd::WorkArea;

// Field numbers of the structure table, in the order lx_create_struct declares them; the checks
// against fieldCount() use kOld and kAlias as counts.
enum StructField { kName = 1, kType, kLen, kDec, kOld, kAlias };

std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// Spaces are trimmed, then path_slashes is applied and ".dbf" added to a name without extension,
// so " sales " becomes "sales.dbf".
std::string tableFile(const std::string& table) {
  return xb::rdd::withDefaultExtension(shell::path_slashes(trimmed(table)), ".dbf");
}

// The && chain stops at the first step that fails and answers false.
bool appendRow(WorkArea& w, const StructRow& r) {
  return w.append(true) && w.putValue(kName, xb::str(r.name)) && w.putValue(kType, xb::str(std::string(1, r.type))) &&
         w.putValue(kLen, xb::num(r.len)) && w.putValue(kDec, xb::num(r.dec)) && w.putValue(kOld, xb::num(r.old)) &&
         w.putValue(kAlias, xb::str(r.alias));
}

// The fields of a table as rows; the alias of each when the database layer
// knows aliases.
std::vector<StructRow> rowsOf(WorkArea& w) {
  std::vector<StructRow> rows;
  for (int i = 1; i <= w.fieldCount(); ++i) {
    const xb::rdd::FieldDesc& f = w.fields()[static_cast<size_t>(i - 1)];
    // The old field number is the field's 1-based position, so the rows come numbered 1, 2, ...;
    // fields() itself is indexed from 0.
    StructRow r{f.name, f.type, f.len, f.dec, i, {}};
    // Only a string answer of LXFIELDALIAS becomes the alias; any other answer, or none, leaves it
    // empty.
    if (auto a = shell::call_registered("LXFIELDALIAS", {xb::num(i)}); a && a->isString()) r.alias = a->asString();
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

std::string struct_table_name(const std::string& table) { return xb::rdd::replaceExtension(tableFile(table), ".struct"); }

std::string lx_create_struct(const std::string& table) {
  std::string file = tableFile(table);
  std::string name = struct_table_name(file);
  auto field = [](const char* n, const char* t, int len, int dec) {
    return xb::makeArray({xb::str(n), xb::str(t), xb::num(len), xb::num(dec)});
  };
  Item args[] = {xb::str(name),
                 xb::makeArray({field("FIELD_NAME", "C", 10, 0), field("FIELD_TYPE", "C", 1, 0),
                                field("FIELD_LEN", "N", 5, 0), field("FIELD_DEC", "N", 4, 0),
                                field("FIELD_OLD", "N", 4, 0), field("FIELD_ALS", "C", 255, 0)})};
  // The name is answered whether or not creation and filling succeeded.
  if (lx_db_create(args).asInt() <= 0) return name;
  if (!file_looks_like_dbf(file)) return name;
  ScopedAreas areas;
  WorkArea* source = areas.open(xb::rdd::findExisting(file), true, true);
  if (!source) return name;
  // The source rows are read before the target opens; both areas stay open until areas is
  // destroyed on return.
  std::vector<StructRow> rows = rowsOf(*source);
  WorkArea* target = areas.open(name, false, false);
  if (!target) return name;
  for (const StructRow& r : rows)
    if (!appendRow(*target, r)) break;
  return name;
}

void lx_append_struct(const std::string& table, bool numbered) {
  WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w || w->fieldCount() < kAlias) return;
  uint32_t keep = w->recNo();
  std::set<std::string> names;
  // Collects the upper-cased, trimmed FIELD_NAME of each record, visited by physical record
  // number.
  for (uint32_t r = 1; r <= w->recCount(); ++r)
    if (w->goTo(r)) names.insert(xb::upperAscii(trimmed(w->getValue(kName).asString())));
  std::vector<StructRow> rows;
  {
    ScopedAreas areas;
    WorkArea* source = areas.open(xb::rdd::findExisting(tableFile(table)), true, true);
    if (source)
      for (int i = 1; i <= source->fieldCount(); ++i) {
        const xb::rdd::FieldDesc& f = source->fields()[static_cast<size_t>(i - 1)];
        if (!names.count(f.name)) rows.push_back(StructRow{f.name, f.type, f.len, f.dec, numbered ? i : 0, {}});
      }
  }
  for (const StructRow& r : rows)
    if (!appendRow(*w, r)) break;
  // Written rows are flushed and the lock released before the remembered record is made current
  // again.
  w->flush();
  w->unlock(0);
  w->goTo(keep);
}

std::vector<StructRow> lx_read_struct_file(const std::string& structTable) {
  std::vector<StructRow> rows;
  ScopedAreas areas;
  WorkArea* w = areas.open(xb::rdd::findExisting(shell::path_slashes(trimmed(structTable))), true, true);
  // The first five fields are required; FIELD_ALS is read only when present.
  if (!w || w->fieldCount() < kOld) return rows;
  for (uint32_t r = 1; r <= w->recCount(); ++r) {
    if (!w->goTo(r)) break;
    StructRow row;
    row.name = trimmed(w->getValue(kName).asString());
    std::string type = trimmed(w->getValue(kType).asString());
    row.type = type.empty() ? ' ' : type[0];
    // A lower-case letter is raised, so "c" reads as 'C'; a blank type becomes ' '.
    if (row.type >= 'a' && row.type <= 'z') row.type = static_cast<char>(row.type - 32);
    row.len = static_cast<int>(w->getValue(kLen).asInt());
    row.dec = static_cast<int>(w->getValue(kDec).asInt());
    row.old = static_cast<int>(w->getValue(kOld).asInt());
    if (w->fieldCount() >= kAlias) row.alias = trimmed(w->getValue(kAlias).asString());
    rows.push_back(std::move(row));
  }
  return rows;
}

namespace {

Item fnCreateStruct(xb::Args& a) { return xb::str(lx_create_struct(std::string(a.strAt(0)))); }

Item fnAppendStruct(xb::Args& a) {
  lx_append_struct(std::string(a.strAt(0)), a.logAt(1));
  return Item();
}

Item fnReadStructFile(xb::Args& a) {
  std::vector<Item> out;
  // Each row becomes {name, type, length, decimals, old, alias}, the order rowsFrom of the
  // structure copy reads.
  for (const StructRow& r : lx_read_struct_file(std::string(a.strAt(0))))
    out.push_back(xb::makeArray({xb::str(r.name), xb::str(std::string(1, r.type)), xb::num(r.len), xb::num(r.dec),
                                 xb::num(r.old), xb::str(r.alias)}));
  return Item::array(std::move(out));
}

}  // namespace

void register_struct_table_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXCREATESTRUCT", fnCreateStruct, xb::kSideEffect},
      {"LXAPPENDSTRUCT", fnAppendStruct, xb::kSideEffect},
      {"LXREADSTRUCTFILE", fnReadStructFile, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
