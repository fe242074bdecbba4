// Reading and writing the metadata (.inf, inf_file.h) of a table by key:
// INFREAD, INFREADARR and INFWRITE, and the script-level functions over
// .inf lines (INF_LOAD, INF_GET, ARR_CFG_READ, INF_PUT, INF_WRITE_FILE) and
// over the current table's metadata (LXDBMETADATA, LXFIELDSVISIBLE,
// CURALIASSET, LXALIASSET).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/item.h"

namespace lexmere::db {

// INFREAD(table, key): a key's value (inf_get) in the metadata of a table
// ("" for the current table); NIL as key gives {Index, AliasSet}. The
// current area's cached lines serve for the table open there. "" when the
// table's name does not end with ".dbf".
xb::Item inf_read(std::string_view table, const xb::Item& key);
// INFREADARR(table, name): the values of the table's NAME[...] entries.
std::vector<std::string> inf_read_entries(std::string_view table, std::string_view name);
// INFWRITE(table, key, value): sets a key in the table's metadata file
// ("" for the current table). Skipped (false) while the current area holds
// a table whose name does not end with ".dbf", or when no table is named.
bool inf_write(std::string_view table, std::string_view key, const xb::Item& value);

// The current table's stored filter (its "filter" key) compiled for
// evaluation in the current area. The text comes from a file that may have
// been received from anyone, so functions that change files or run
// programs are refused when it is evaluated. NIL when the key is empty or
// ".T." (any case).
xb::Item stored_filter_block();

void register_table_metadata_functions();

}  // namespace lexmere::db
