// Titles and status texts of the database views.
#pragma once

#include <string>

#include "dbwin/db_table.h"

namespace lexmere::dbwin {

// " [Index: %s]" (the index file's name without folder) and
// " [Filter: %s]" (the filter as UTF-8), joined when both exist.
std::string db_view_title_suffix(const DbTable& table);
// "%s%s%s in %s - %s": base name, "+" when registered ("-" otherwise), the
// suffix (mode 2 and record views), the folder and the view text.
std::string db_view_title(const DbTable& table, const std::string& directory, const std::string& view_text,
                          bool with_suffix);
// The view texts of the modes: "Editing", "Browsing", ...
std::string db_view_text(unsigned mode);
// "%d/%u %s field (%s)"; with hint texts (print options, structure), the
// field's hint with the value of field 1 in place of "%s".
std::string db_status_text(DbTable& table, int field);

}  // namespace lexmere::dbwin
