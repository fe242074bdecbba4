/*
 * Changes a table's structure to the rows of its structure table, or creates the table when it
 * does not exist. The rows are checked first: an empty set, an unknown type or a repeated name
 * stops the work with a message. When the layout differs, the records are copied into a temporary
 * table beside the locked table, which then takes the table's place. The fields' aliases follow,
 * then the structure table is removed and INFWRITE clears the stored field list.
 */
#include "db/modify_structure.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "db/dbf_header.h"
#include "db/file_replace.h"
#include "db/scoped_areas.h"
#include "db/struct_table.h"
#include "db/structure_copy.h"
#include "db/table_code_page.h"
#include "db/table_create.h"
#include "db/table_in_use.h"
#include "db/table_layout.h"
#include "runtime/core/file_ops.h"
#include "runtime/core/host.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "shell/log.h"
#include "shell/paths.h"
#include "shell/registered_call.h"

namespace lexmere::db {

namespace {

using xb::Item;

// Only spaces are cut, so "  a b " gives "a b", and a string of spaces gives an empty one.
std::string trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

void showError(const std::string& text) {
  shell::log_text("ERROR: " + text);
  xb::host().messageBox(text, "Error", xb::Buttons::Ok, xb::Icon::Error);
}

// The rows as LXDBCREATE takes them; with aliases as sixth items or not.
Item createRows(const std::vector<StructRow>& rows, bool aliases) {
  // A row becomes {name, one-letter type, len, dec}; with aliases, a row whose alias is not empty
  // also gets its old position and its alias.
  std::vector<Item> out;
  for (const StructRow& r : rows) {
    std::vector<Item> row = {xb::str(r.name), xb::str(std::string(1, r.type)), xb::num(r.len), xb::num(r.dec)};
    if (aliases && !r.alias.empty()) {
      row.push_back(xb::num(r.old));
      row.push_back(xb::str(r.alias));
    }
    out.push_back(Item::array(std::move(row)));
  }
  return Item::array(std::move(out));
}

bool sameName(const std::string& a, const std::string& b) { return xb::upperAscii(a) == xb::upperAscii(b); }

// Equal fields in the same order still count as a change when a row's old position is not its own
// 1-based place: a row at index 0 with old 2 counts as changed.
bool changed(const TableLayout& layout, const std::vector<StructRow>& rows) {
  if (layout.fields.size() != rows.size()) return true;
  for (size_t i = 0; i < rows.size(); ++i) {
    const LayoutField& f = layout.fields[i];
    const StructRow& r = rows[i];
    if (!sameName(f.name, r.name) || f.type != r.type || f.len != r.len || f.dec != r.dec ||
        r.old != static_cast<int>(i) + 1)
      return true;
  }
  return false;
}

// Copies the records into a new table beside the table and puts it in the
// table's place; false (with a message, the table as it was) when that
// cannot be done.
bool applyChange(xb::rdd::DbFile& locked, const std::string& table, const std::vector<StructRow>& rows, bool backup) {
  // On any failure the table itself is untouched; only the files copied into `made` are removed
  // again.
  SideFolder side(table);
  if (!side.ok()) {
    showError("Could not change the structure of " + table + ": no temporary table can be made beside it");
    return false;
  }
  std::string temp = side.file("lx_temp.dbf");
  Item args[] = {xb::str(temp), createRows(rows, false)};
  if (lx_db_create(args).asInt() <= 0) {
    showError("Could not change the structure of " + table + ": the temporary table cannot be made");
    return false;
  }
  // The heap and memo files the values are appended to: a kind the table
  // lacks starts as the temporary table's fresh file.
  const char* kinds[] = {".dbt", ".fpt", ".var"};
  // `had` lists the table's own heap and memo files. `made` lists fresh files copied under the
  // table's name, so the copy has one to append to. Only `made` is undone.
  std::vector<std::string> had, made;
  for (const char* ext : kinds) {
    std::string own = xb::rdd::findExisting(xb::rdd::replaceExtension(table, ext));
    std::string fresh = xb::rdd::replaceExtension(temp, ext);
    int osError = 0;
    if (xb::rdd::fileExists(own))
      had.push_back(own);
    else if (xb::rdd::fileExists(fresh) && copy_file(fresh, xb::rdd::replaceExtension(table, ext), &osError))
      made.push_back(xb::rdd::replaceExtension(table, ext));
  }
  auto undo = [&] {
    for (const std::string& f : made) std::remove(f.c_str());
  };

  StructureCopyResult r = copy_into_structure(locked, table, temp, rows);
  for (const std::string& report : r.reports) {
    shell::log_text("WARNING: " + table + ": " + report);
    xb::host().consoleWrite(report + "\n");
  }
  if (!r.done) {
    undo();
    showError("Could not change the structure of " + table + ": " + r.error);
    return false;
  }

  int osError = 0;
  // An empty backup name asks for no .bak of the table.
  if (!replace_with_backup(temp, table, backup ? xb::rdd::replaceExtension(table, ".bak") : std::string(), &osError)) {
    undo();
    showError("Could not change the structure of " + table + ": " + std::strerror(osError));
    return false;
  }
  if (!backup) return true;
  std::vector<FieldDef> defs;
  for (const StructRow& row : rows) defs.push_back(FieldDef{row.name, row.type, row.len, row.dec});
  // A .dbt is still needed when the new header's version is 0x83 and an .fpt when it is 0xF5; a
  // .var is needed when any row is of type V.
  uint8_t version = header_version(defs);
  bool hasVar = false;
  for (const StructRow& row : rows) hasVar = hasVar || row.type == 'V';
  for (const std::string& file : had) {
    std::string ext = file.substr(file.size() - 4);
    bool needed = shell::equals_nocase(ext, ".var") ? hasVar
                  : shell::equals_nocase(ext, ".dbt") ? version == 0x83
                                                      : version == 0xF5;
    std::string bak = file + ".bak";
    // A file still needed stays in place and is copied to .bak. One no longer needed is renamed to
    // .bak, so it leaves the table.
    bool kept = needed ? copy_file(file, bak, &osError) : xb::io::ops().rename(file.c_str(), bak.c_str()) == 0;
    if (!kept) shell::log_text("WARNING: Cannot back up " + file + " to " + bak);
  }
  return true;
}

// Moves the aliases to the fields' new names, when the database layer
// keeps aliases.
void applyAliases(const std::string& table, const TableLayout& before, const std::vector<StructRow>& rows) {
  // Nothing happens when LXFIELDSETALIAS is not registered or the table cannot be opened.
  xb::host().consoleWrite("Applying aliases\n");
  if (!shell::is_registered("LXFIELDSETALIAS")) return;
  ScopedAreas areas;
  if (!areas.open(table, true, false)) return;
  auto setAlias = [](const std::string& field, const std::string& alias) {
    shell::call_registered("LXFIELDSETALIAS", {xb::str(field), xb::str(alias)});
  };
  // An old field that no row takes loses its alias.
  for (size_t i = 0; i < before.fields.size(); ++i) {
    bool taken = false;
    for (const StructRow& r : rows) taken = taken || r.old == static_cast<int>(i) + 1;
    if (!taken) setAlias(before.fields[i].name, "");
  }
  // A field that is renamed loses the alias under its old name before the new name gets it.
  for (const StructRow& r : rows)
    if (r.old >= 1 && static_cast<size_t>(r.old) <= before.fields.size() &&
        !sameName(before.fields[static_cast<size_t>(r.old - 1)].name, r.name))
      setAlias(before.fields[static_cast<size_t>(r.old - 1)].name, "");
  for (const StructRow& r : rows) setAlias(r.name, r.alias);
}

}  // namespace

// The result tells whether the table existed beforehand; a failed change of an existing table
// still gives true.
bool lx_modify_structure(const std::string& tableArg, bool backup) {
  // Every area is closed first, so that no area of this program keeps the table open during the
  // exclusive open and the file switch.
  xb::rdd::AreaTable::global().closeAll();
  std::string table = xb::rdd::withDefaultExtension(shell::path_slashes(trimmed(tableArg)), ".dbf");
  std::string found = xb::rdd::findExisting(table);
  bool exists = xb::rdd::fileExists(found);
  std::string structTable = xb::rdd::findExisting(struct_table_name(table));
  std::vector<StructRow> rows = lx_read_struct_file(structTable);
  if (rows.empty()) {
    showError("The structure table " + structTable + " holds no fields");
    return exists;
  }
  if (const StructRow* bad = first_unknown_type(rows)) {
    char type[8];
    std::snprintf(type, sizeof type, static_cast<unsigned char>(bad->type) < 0x20 ? "0x%02X" : "%c",
                  static_cast<unsigned char>(bad->type));
    showError(std::string("Unknown field type ") + type + " of field " + bad->name + ": the structure of " + table +
              " was not changed");
    return exists;
  }
  if (const std::string twice = repeated_field_name(rows); !twice.empty()) {
    showError("Two fields are named " + twice + ": the structure of " + table + " was not changed");
    return exists;
  }
  // A new table is created with the rows' aliases. The structure table is removed even if the
  // create fails.
  if (!exists) {
    Item args[] = {xb::str(table), createRows(rows, true)};
    lx_db_create(args);
    std::remove(structTable.c_str());
    return false;
  }

  TableLayout before;
  {
    int os = 0;
    auto file = xb::rdd::DbFile::open(found, xb::rdd::DbFile::Mode::ReadOnly, &os);
    // If the table cannot be read, `before` stays empty, and `changed` reports a change because
    // the rows are not empty.
    if (file) read_table_layout(*file, before, nullptr);
  }
  // An unchanged layout skips the copy; aliases are still applied and the structure table removed.
  if (changed(before, rows)) {
    // The new structure's table is written in the legacy text.
    if (const TableCodePage cp = table_code_page(found); cp.kind != TableCodePage::Kind::Legacy) {
      showError("Could not change the structure of " + found + ": " + code_page_text(cp) +
                ", which Lexmere reads but does not write");
      return true;
    }
    // The lock is held through the copy and the switch of files.
    auto locked = open_table_exclusively(found);
    if (!locked) {
      report_table_in_use(found);
      return true;
    }
    xb::host().consoleWrite("Modifying structure\n");
    if (!applyChange(*locked, found, rows, backup)) return true;
  }
  applyAliases(found, before, rows);
  std::remove(structTable.c_str());
  shell::call_registered("INFWRITE", {xb::str(found), xb::str("field_list"), xb::str("")});
  return true;
}

namespace {

// The second argument defaults to true, so a backup is kept unless .F. is passed.
Item fnModifyStructure(xb::Args& a) { return xb::lgc(lx_modify_structure(std::string(a.strAt(0)), a.logAt(1, true))); }

}  // namespace

void register_modify_structure_functions() {
  static const xb::FuncDef kFunctions[] = {
      {"LXMODIFYSTRUCTURE", fnModifyStructure, xb::kSideEffect},
  };
  xb::Registry::global().add(kFunctions);
}

}  // namespace lexmere::db
