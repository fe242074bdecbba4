/*
 * Builds the window title and the status-line text of a database view from its table's file name,
 * registration, index, filter, fields and hints.
 */
#include "dbwin/view_titles.h"

#include <glib.h>

#include <cstdio>

#include "dbwin/field_adapters.h"
#include "text/lxm_codec.h"

namespace lexmere::dbwin {

namespace {
// g_path_get_basename returns a newly allocated string, so it is copied and then freed with
// g_free.
std::string baseName(const std::string& path) {
  gchar* b = g_path_get_basename(path.c_str());
  std::string out = b;
  g_free(b);
  return out;
}
}  // namespace

std::string db_view_title_suffix(const DbTable& table) {
  std::string out;
  if (table.index_name && !table.index_name->empty()) out += " [Index: " + baseName(*table.index_name) + "]";
  if (table.filter && !table.filter->empty()) out += " [Filter: " + text::lxm_to_utf8(*table.filter) + "]";
  return out;
}

std::string db_view_title(const DbTable& table, const std::string& directory, const std::string& view_text,
                          bool with_suffix) {
  std::string suffix = with_suffix ? db_view_title_suffix(table) : std::string();
  return baseName(table.file_name) + (table.registered ? "+" : "-") + suffix + " in " + directory + " - " + view_text;
}

std::string db_view_text(unsigned mode) {
  switch (mode) {
    case 1: return "Editing";
    case 10: return "Edit print options - WHEN FINISHED PRESS ESCAPE!";
    case 18: return "Edit structure - WHEN FINISHED PRESS ESCAPE!";
    default: return "Browsing";
  }
}

std::string db_status_text(DbTable& table, int field) {
  if (field < 1 || field > table.field_count()) return {};
  if (!table.hints.empty()) {
    // Hints are indexed by field number, so hints[0] is not read here; a field past the end of the
    // list gets "///", which is returned as it is.
    std::string hint = size_t(field) < table.hints.size() ? table.hints[size_t(field)] : std::string("///");
    if (hint != "///" && hint.find("%s") != std::string::npos) {
      // Field 1 of the current record, with trailing blanks cut and converted to UTF-8, fills the
      // first "%s" only, e.g. "Type of %s" with "NAME   " gives "Type of NAME".
      std::string value = cell_short_text(table.field_get_short(1));
      while (!value.empty() && value.back() == ' ') value.pop_back();
      hint.replace(hint.find("%s"), 2, text::lxm_to_utf8(value));
    }
    return hint;
  }
  const DbField& f = table.fields[size_t(field - 1)];
  char buf[160];
  std::snprintf(buf, sizeof buf, "%d/%u %s field (%s)", field, unsigned(table.field_count()), f.name.c_str(),
                field_type_name(f.type).c_str());
  return buf;
}

}  // namespace lexmere::dbwin
