/*
 * Turns a link mark in record text into a target table, field, record number and visible text.
 * resolve_link_mark tries the old-style pattern first, then the new-style one. After that the
 * table gets a default .dbf extension and the text is trimmed. LINKPROC hands the results to
 * scripts through by-reference arguments.
 */
#include "db/link_mark.h"

#include <cstdlib>
#include <vector>

#include "db/db_param_record.h"
#include "db/inf_file.h"
#include "db/lxdb_patterns.h"
#include "db/script_call.h"
#include "db/table_use.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "shell/cfg_slots.h"
#include "shell/paths.h"
#include "shell/key_value_text.h"

namespace lexmere::db {

namespace {

using xb::Item;

// A table named in record text or metadata, taken relative to the current
// table's folder.
std::string besideCurrentTable(std::string_view name) {
  std::string path = shell::path_slashes(shell::trim_blanks(name));
  // An absolute path is kept as given; a relative one is joined straight onto the current table's
  // folder.
  if (path.empty() || path.front() == '/') return path;
  std::string folder = shell::path_dirname(current_table_name());
  return folder.empty() ? path : folder + path;
}

std::string withDbf(std::string table) {
  // Only the last path component is checked, so "data.v2/items" gets ".dbf" but "items.old" does
  // not.
  if (!table.empty() && shell::path_basename(table).find('.') == std::string::npos) table += ".dbf";
  return table;
}

// The target when TRUEDBF accepts it, else "".
std::string acceptedTable(const std::string& table) {
  // An empty name, or one the TRUEDBF script rejects, yields "".
  if (table.empty() || !call_script("TRUEDBF", {xb::str(table)}).asLogical()) return {};
  return table;
}

std::string lowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The lower-cased name of the current table's first C, M or V field.
std::string firstTextField() {
  xb::rdd::WorkArea* w = xb::rdd::AreaTable::global().currentArea();
  if (!w) return {};
  for (const auto& f : w->fields())
    if (f.type == 'C' || f.type == 'M' || f.type == 'V') return lowerAscii(f.name);
  return {};
}

void resolveOldStyle(const std::vector<std::string>& m, LinkTarget& t) {
  // m: whole match, kind, text, "<rec>", rec, text
  char kind = m[1].empty() ? '0' : m[1][0];
  // Digits give their own value and letters count from A = 1, so both '3' and 'C' are slot 3. A
  // missing kind counts as slot 0, which falls to the current table.
  long slot = kind >= '0' && kind <= '9' ? kind - '0' : kind - 'A' + 1;
  if (!m[4].empty()) t.record = std::strtol(m[4].c_str(), nullptr, 10);
  t.text = m[2] + m[5];
  Item lookup = shell::cfg_get_item(shell::CFG_LOOKUP).value_or(Item());
  // Slot n picks element n-1 of the configuration's LOOKUP array, whose first entry names the
  // table and second the field. Slot 0, or one past the array, means the current table and its
  // first text field.
  if (slot >= 1 && static_cast<size_t>(slot) <= lookup.arrayLen()) {
    std::span<Item> entry = lookup.elements()[static_cast<size_t>(slot - 1)].elements();
    t.table = acceptedTable(withDbf(entry.size() >= 1 ? shell::path_slashes(shell::trim_blanks(entry[0].str())) : ""));
    t.field = entry.size() >= 2 ? std::string(shell::trim_blanks(entry[1].str())) : std::string();
  } else {
    t.table = current_table_name();
    t.field = firstTextField();
  }
}

void resolveNewStyle(const std::vector<std::string>& m, LinkTarget& t) {
  // m: whole match, "<...>" content, slot, ".rec", rec, file name, text
  t.text = m[6];
  if (!m[2].empty()) {
    long slot = std::strtol(m[2].c_str(), nullptr, 10);
    if (!m[4].empty()) t.record = std::strtol(m[4].c_str(), nullptr, 10);
    // Slot 0 or an empty lookup[n] value falls back to the current table without asking TRUEDBF.
    std::string named = slot != 0 ? inf_value(current_inf_lines(), "lookup[" + std::to_string(slot) + "]") : "";
    t.table = named.empty() ? current_table_name() : acceptedTable(withDbf(besideCurrentTable(named)));
  } else if (!m[5].empty()) {
    t.table = acceptedTable(withDbf(besideCurrentTable(m[5])));
  }
}

Item fnLinkProc(xb::Args& a) {
  LinkTarget t = resolve_link_mark(a.strAt(0));
  // The caller's text is written back only when resolution changed it.
  if (t.text != a.strAt(0)) a.setRef(0, xb::str(t.text));
  a.setRef(1, xb::str(t.field));
  a.setRef(2, xb::num(t.record));
  return xb::str(t.table);
}

}  // namespace

LinkTarget resolve_link_mark(std::string_view mark) {
  LinkTarget t;
  if (std::vector<std::string> m = lxdb_match(LxdbPattern::OldLinkMark, mark); m.size() >= 6) {
    resolveOldStyle(m, t);
  } else if (m = lxdb_match(LxdbPattern::NewLinkMark, mark); m.size() >= 7) {
    resolveNewStyle(m, t);
  } else {
    t.text = std::string(mark);
    return t;
  }
  t.table = withDbf(t.table);
  t.text = std::string(shell::trim_blanks(t.text));
  return t;
}

void register_link_mark_functions() { xb::Registry::global().add("LINKPROC", fnLinkProc); }

}  // namespace lexmere::db
