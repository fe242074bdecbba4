/*
 * Gives the comparative computations one way to create, open, select and close tables in the run
 * time's global area table, and to read and write fields by position. Names become files in one of
 * two ways: tableFileName derives the name (trimmed, file part lower-cased, ".dbf" added when
 * there is no extension), and existingTable looks for a file already on disk. openTable and
 * openTableHere try the existing file first and fall back to the derived name. KeepSelectedArea
 * saves the selected area number and selects it again when the scope ends, so displayAlias can
 * switch areas without changing the caller's selection.
 */
#include "compar/table_access.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>

#include "compar/compar_messages.h"
#include "db/table_create.h"
#include "runtime/core/blanks.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/table_ops.h"
#include "runtime/rdd/target_apart.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::compar {

using xb::rdd::AreaTable;
using xb::rdd::WorkArea;

// Stores the area selected at construction; the destructor selects it again on any exit from the
// scope, including stack unwinding.
KeepSelectedArea::KeepSelectedArea() : area_(AreaTable::global().current()) {}
KeepSelectedArea::~KeepSelectedArea() { AreaTable::global().select(area_); }

namespace {
// Returns the index just after the last '/' or '\\', or 0 when there is none; for "data/ab.c" this
// is 5.
size_t fileNameStart(std::string_view name) {
  size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? 0 : slash + 1;
}
}  // namespace

// Example: " Data/Sales " trims to "Data/Sales", then lower-casing the file part gives
// "Data/sales", and the missing extension gives "Data/sales.dbf".
std::string tableFileName(std::string_view name) {
  std::string s = shell::path_slashes(name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  // Only the part after the last separator is lowered, so folder names keep their case.
  size_t start = fileNameStart(s);
  for (size_t i = start; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  // The search for a dot starts at the file part, so a dot in a folder name such as "v1.2/sales"
  // does not count as an extension.
  if (s.find('.', start) == std::string::npos) s += ".dbf";
  return s;
}

std::string existingTable(std::string_view name) {
  std::string found;
  if (!shell::path_table_exists(shell::path_slashes(name), &found)) return {};
  // The path_find_existing result is preferred when it is non-empty; otherwise the path the table
  // check reported is used.
  std::string real = shell::path_find_existing(found);
  return real.empty() ? found : real;
}

std::string stripExtension(std::string_view name) {
  std::string s(name);
  size_t start = fileNameStart(s);
  size_t dot = s.rfind('.');
  // The dot must lie in the file part: "a/b.dbf" becomes "a/b", while "v1.2/b" stays unchanged.
  if (dot != std::string::npos && dot >= start) s.erase(dot);
  return s;
}

bool createTable(const std::string& file, const std::vector<NewField>& fields) {
  std::vector<xb::Item> rows;
  for (size_t i = 0; i < fields.size(); ++i) {
    const NewField& f = fields[i];
    // Each field becomes the row {name, one-letter type, length, decimals, 1-based position},
    // followed by the alias when one is set.
    std::vector<xb::Item> row = {xb::Item::string(f.name), xb::Item::string(std::string(1, f.type)),
                                 xb::Item::integer(f.len), xb::Item::integer(f.dec),
                                 xb::Item::integer(static_cast<int64_t>(i + 1))};
    if (!f.alias.empty()) row.push_back(xb::Item::string(f.alias));
    rows.push_back(xb::Item::array(std::move(row)));
  }
  std::string table = tableFileName(file);
  xb::Item args[] = {xb::Item::string(table), xb::Item::array(std::move(rows))};
  // The create call counts as successful only when its result is a number above zero.
  return db::lx_db_create(args).asDouble() > 0;
}

bool targetApartFrom(const std::string& target, const std::vector<std::string>& sources) {
  for (const std::string& source : sources) {
    std::string path = existingTable(source);
    // A source with no file on disk is checked under its name as given.
    if (path.empty()) path = source;
    const std::string clash =
        xb::rdd::targetClash(path, xb::rdd::FileKind::Table, tableFileName(target), xb::rdd::FileKind::Table);
    // Stops at the first clash and shows only that one. An empty source list returns true.
    if (!clash.empty()) {
      showError(clash);
      return false;
    }
  }
  return true;
}

int openTable(const std::string& file, std::string_view alias, bool shared, bool readOnly) {
  std::string path = existingTable(file);
  if (path.empty()) path = tableFileName(file);
  // useArea receives true here and the caller's alias. On failure, 0 is returned without looking
  // at the area table.
  if (!xb::rdd::useArea(true, "", path, alias, shared, readOnly)) return 0;
  // The newly selected area's number is returned only when that area actually holds a table.
  return AreaTable::global().currentArea() ? AreaTable::global().current() : 0;
}

bool openTableHere(const std::string& file, bool shared, bool readOnly) {
  std::string path = existingTable(file);
  if (path.empty()) path = tableFileName(file);
  // useArea receives false and no alias. The result is true only when useArea succeeded and the
  // selected area then holds a table.
  return xb::rdd::useArea(false, "", path, "", shared, readOnly) && AreaTable::global().currentArea();
}

void closeArea(int area) {
  // Area numbers of zero or less are ignored. This allows a failed openTable result (0) to be
  // passed here unchecked.
  if (area > 0) AreaTable::global().close(area);
}

WorkArea* currentArea() { return AreaTable::global().currentArea(); }
WorkArea* areaAt(int area) { return AreaTable::global().at(area); }
int currentAreaNumber() { return AreaTable::global().current(); }
void selectArea(int area) { AreaTable::global().select(area); }

int fieldPos(WorkArea& a, std::string_view name) {
  // Looked up for every cell the computations read: no copies.
  const std::vector<xb::rdd::FieldDesc>& fields = a.fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    const std::string& f = fields[i].name;
    // Names are compared by length first, so strncasecmp runs only on names of equal length. The
    // first match wins, and the returned position is 1-based.
    if (f.size() == name.size() && ::strncasecmp(f.data(), name.data(), f.size()) == 0) return static_cast<int>(i + 1);
  }
  return 0;
}

double fieldNumber(WorkArea& a, int pos) {
  // Positions outside 1..fieldCount give 0 without reading the record.
  if (pos < 1 || pos > a.fieldCount()) return 0;
  xb::Item v = a.getValue(pos);
  if (v.isNumeric()) return v.asDouble();
  // Text is read with atof, so "12.5 kg" gives 12.5 and text with no leading number gives 0.
  if (v.isString()) return std::atof(v.asString().c_str());
  return 0;
}

std::string fieldText(WorkArea& a, int pos) {
  if (pos < 1 || pos > a.fieldCount()) return {};
  std::string s = a.getValue(pos).asString();
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool fieldPut(WorkArea& a, int pos, const xb::Item& value) { return a.putValue(pos, value); }

std::string tablePath(WorkArea& a) { return a.tablePath(); }

std::string folderOf(std::string_view path) {
  // Only '/' counts as a separator here, unlike fileNameStart. For example, "a/b/c.dbf" gives
  // "a/b/" here and "c.dbf" in nameOf.
  size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string nameOf(std::string_view path) {
  size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string displayAlias(WorkArea& a, std::string_view field) {
  // The area holding the field must be selected for the ALIASNAME call. The guard then selects the
  // caller's area again.
  KeepSelectedArea keep;
  selectArea(a.areaNo());
  std::vector<xb::Item> args{xb::Item::string(field)};
  xb::Item alias = xb::callByName("ALIASNAME", args);
  // A non-string result falls back to the field name exactly as passed in, with its case
  // unchanged.
  return alias.isString() ? xb::trimmedSpaces(alias.str()) : std::string(field);
}

}  // namespace lexmere::compar
