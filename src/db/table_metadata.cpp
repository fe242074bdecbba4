/*
 * Reads and writes a table's .inf metadata by key and registers the script functions over it. A
 * read uses the current area's cached lines when the named table is the one open there, and
 * otherwise loads that table's .inf file. A write loads the file, sets the key and writes the
 * whole file back. tableMeant turns a blank name into the current table before either.
 */
#include "db/table_metadata.h"

#include <string>

#include "db/db_param_record.h"
#include "db/inf_file.h"
#include "db/table_use.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/expression.h"
#include "shell/paths.h"

namespace lexmere::db {

namespace {

using xb::Args;
using xb::Item;

// The table a metadata function means: the named one (".dbf" added when
// its file-name part has no extension), or the current one for "".
std::string tableMeant(std::string_view table) {
  // A name that is empty or made only of spaces means the current table.
  if (table.find_first_not_of(' ') == std::string_view::npos) return current_table_name();
  return table_file_name(table);
}

bool isCurrentTable(const std::string& table) {
  std::string current = current_table_name();
  // False when no table is open, so the lines are then loaded from the file.
  return !current.empty() && shell::path_same_table(shell::path_get_full(table), current);
}

InfLines linesOfTable(const std::string& table) {
  return isCurrentTable(table) ? current_inf_lines() : inf_load(inf_path_for(table));
}

InfLines linesArg(const Item& lines) { return InfLines(lines.elements().begin(), lines.elements().end()); }

Item fnInfLoad(Args& a) { return Item::array(inf_load(std::string(a.strAt(0)))); }

Item fnInfGet(Args& a) { return inf_get(linesArg(a[0]), a.strAt(1)); }

Item fnArrCfgRead(Args& a) { return inf_get(linesArg(a[0]), a.strAt(1), false); }

Item fnInfPut(Args& a) {
  xb::ArrayObj* array = a[0].asArray();
  // A first argument that is not an array comes back unchanged, with nothing stored.
  if (!array) return a[0];
  inf_put(array->items, a.strAt(1), a[2]);
  return a[0];
}

Item fnInfWriteFile(Args& a) { return xb::lgc(inf_write_file(linesArg(a[0]), a.strAt(1))); }

Item fnInfRead(Args& a) { return inf_read(a.strAt(0), a[1]); }

Item fnInfReadArr(Args& a) {
  std::vector<Item> out;
  for (std::string& v : inf_read_entries(a.strAt(0), a.strAt(1))) out.push_back(xb::str(std::move(v)));
  return Item::array(std::move(out));
}

Item fnInfWrite(Args& a) { return xb::lgc(inf_write(a.strAt(0), a.strAt(1), a[2])); }

// Reads a key of the current table through inf_read's empty-name path.
Item fnLxDbMetadata(Args& a) { return inf_read("", xb::str(std::string(a.strAt(0)))); }

Item fnLxFieldsVisible(Args&) { return inf_read("", xb::str("field_list")); }

Item fnCurAliasSet(Args&) { return xb::str(std::to_string(current_alias_set())); }

Item fnLxAliasSet(Args& a) { return xb::lgc(inf_write("", "AliasSet", a[0])); }

}  // namespace

Item inf_read(std::string_view table, const Item& key) {
  std::string name = tableMeant(table);
  // An empty name, as when no table is open, also fails this test.
  if (!shell::ends_with_nocase(name, ".dbf")) return xb::str("");
  InfLines lines = linesOfTable(name);
  // Example: INFREAD("", NIL) gives a two-element array of the Index and AliasSet values.
  if (key.isNil()) return xb::makeArray({inf_get(lines, "Index"), inf_get(lines, "AliasSet")});
  return inf_get(lines, key.str());
}

std::vector<std::string> inf_read_entries(std::string_view table, std::string_view name) {
  std::string t = tableMeant(table);
  if (t.empty()) return {};
  return inf_entries(linesOfTable(t), name);
}

bool inf_write(std::string_view table, std::string_view key, const Item& value) {
  std::string current = current_table_name();
  // This checks the table open in the current area, not the named one: any non-.dbf table open
  // there blocks writes to every table.
  if (!current.empty() && !shell::ends_with_nocase(current, ".dbf")) return false;
  std::string name = tableMeant(table);
  if (name.empty()) return false;
  // The lines are read from the file rather than the area's cache, so the write keeps every other
  // key already on disk.
  InfLines lines = inf_load(inf_path_for(name));
  inf_put(lines, key, value);
  return inf_write_file(lines, name);
}

Item stored_filter_block() {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  // With no current area there is no filter: the result is NIL, as for an empty key or ".T.".
  if (!w) return Item();
  std::string text = inf_value(current_inf_lines(), "filter");
  if (text.empty() || shell::equals_nocase(text, ".T.")) return Item();
  return xb::rdd::compileStoredExpression(*w, text, inf_path_for(current_table_name()));
}

void register_table_metadata_functions() {
  // Only the three entries that write files, INF_WRITE_FILE, INFWRITE and LXALIASSET, carry
  // kSideEffect.
  static const xb::FuncDef kFunctions[] = {
      {"INF_LOAD", fnInfLoad},
      {"INF_GET", fnInfGet},
      {"ARR_CFG_READ", fnArrCfgRead},
      {"INF_PUT", fnInfPut},
      {"INF_WRITE_FILE", fnInfWriteFile, xb::kSideEffect},
      {"INFREAD", fnInfRead},
      {"INFREADARR", fnInfReadArr},
      {"INFWRITE", fnInfWrite, xb::kSideEffect},
      {"LXDBMETADATA", fnLxDbMetadata},
      {"LXFIELDSVISIBLE", fnLxFieldsVisible},
      {"CURALIASSET", fnCurAliasSet},
      {"LXALIASSET", fnLxAliasSet, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
