/*
 * Carries out SORT_UI, which sorts the current table into a target file. When renumbering is
 * asked, a map from old record positions to new ones is built from the target's index before the
 * sort. The link marks pointing into the sorted table are then rewritten through that map. The map
 * file is removed whether the sort succeeds or throws.
 */
#include "dbwin/sort_to_file.h"

#include <cstdio>

#include "db/assist_support.h"
#include "db/table_sort.h"
#include "db/table_use.h"
#include "dbwin/relink.h"
#include "runtime/core/error.h"
#include "runtime/core/registry.h"
#include "runtime/rdd/area_table.h"
#include "runtime/rdd/path_util.h"
#include "shell/key_value_text.h"

namespace lexmere::dbwin {

namespace {

xb::Item fnSortUi(xb::Args& a) {
  return xb::str(sort_to_file(std::string(a.strAt(0)), a.logAt(1), a.logAt(2), a[3], a[4]));
}

}  // namespace

std::string sort_to_file(const std::string& target, bool renumber, bool rest, const xb::Item& start,
                         const xb::Item& step) {
  std::string table = db::current_table_name();
  // With no current table, nothing is sorted and the answer is "".
  if (table.empty()) return {};
  std::string map;
  if (renumber) {
    // SORT resolves a target without a folder against the table's folder,
    // and so does its index.
    std::string stem = xb::rdd::replaceExtension(std::string(shell::trim_blanks(target)), "");
    // A target such as "OUT.DBF" loses its extension and, having no "/", is prefixed with the
    // table's folder. The index it looks for is then OUT.ntx in that folder.
    if (stem.find('/') == std::string::npos) stem = xb::rdd::folderOf(table) + stem;
    std::string why;
    map = db::build_sort_map(table, stem + ".ntx", &why);
    // A sort whose links could not follow it would leave them pointing at
    // the wrong records.
    if (map.empty()) {
      db::assist::error_box("The links into " + table + " cannot be rewritten: " + why +
                            ". Nothing was sorted.");
      return {};
    }
  }
  std::string sorted;
  try {
    sorted = db::sort_table(target, rest, start, step);
    // Marks are rewritten only when SORT produced a table. Each old record number is mapped to its
    // new one through the map read from file.
    if (!sorted.empty() && !map.empty()) relink(sorted, [m = read_sort_map(map)](uint32_t r) {
      return change_by_map(m, r);
    });
  } catch (...) {
    if (!map.empty()) std::remove(map.c_str());
    throw;
  }
  if (!map.empty()) {
    // After relinking, every work area is closed, and this happens only in the renumber case.
    xb::rdd::AreaTable::global().closeAll();
    std::remove(map.c_str());
  }
  return sorted;
}

void register_sort_to_file_functions() { xb::Registry::global().add("SORT_UI", fnSortUi, xb::kSideEffect); }

}  // namespace lexmere::dbwin
