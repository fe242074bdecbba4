// Display aliases of fields, kept in the table's metadata under
// field_alias[NAME] as marked-up text (one stored as UTF-8 by earlier
// versions is read as the marked-up text it stands for, legacy_utf8.h). An
// alias may hold one part per alias set, each marked by a backslash, the set
// number and a colon ("\1:Word\2:Mot"); a part of two quotes ('' or "") is
// an empty part.
//
// The aliases read are remembered for the table last asked about (by its
// full file name) until its metadata file changes or its fields do.
#pragma once

#include <string>
#include <string_view>

#include "runtime/core/item.h"

namespace lexmere::db {

// LXFIELDALIAS(field, alias): the alias of a field of the current table
// (by number or name), its name when it has none, "" for no such field. A
// non-empty alias argument is remembered as the field's alias without
// being written.
std::string lx_field_alias(const xb::Item& field, const xb::Item& alias = xb::Item());
// LXFIELDSETALIAS(field, alias): writes a changed alias (trimmed; one equal
// to the field's name removes the entry). false when nothing was written.
bool lx_field_set_alias(const xb::Item& field, const xb::Item& alias);
// LXFIELDALIASPART(alias, set, field name): the part of an alias for an
// alias set; without a part for the set, the whole alias for set 1 and the
// field's name for the others.
std::string lx_field_alias_part(std::string_view alias, int set, std::string_view fieldName);

// Registers LXFIELDALIAS, LXFIELDSETALIAS, LXFIELDALIASPART and ALIASNAME.
void register_field_alias_functions();

}  // namespace lexmere::db
