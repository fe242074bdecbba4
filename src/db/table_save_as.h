// LXDBSAVEAS: a copy of the current table under a new name, with every
// companion file that exists (.dbt, .fpt, the .var or .vdx heap, the .inf
// metadata and the .prt print layout); the copy is then the table open in
// the current area.
#pragma once

#include <optional>
#include <string_view>

namespace lexmere::db {

// False when no table is open, when the new name is the current table's,
// when files would be replaced and the replace flag is false or the user
// declines, or when a file cannot be copied (the original table is then
// opened again). Files at the new name are replaced only through a
// temporary copy renamed over them.
bool lx_db_save_as(std::string_view newFile, std::optional<bool> replace);

}  // namespace lexmere::db
