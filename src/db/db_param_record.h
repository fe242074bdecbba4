// DB_PARAM_RECORD: what a work area remembers of its table's metadata file,
// kept in the area's cargo (DBI_LXM_CARGO, lxm_area.h) as {record, stamp}
// and released with the area when the table is closed.
//
// | slot | content                                                        |
// |------|----------------------------------------------------------------|
// | 1    | INF_LINES of the table's .inf file ({} when there is none)     |
// | 2    | path of the .inf file                                          |
// | 3    | list of {index, value} of "field_alias[]" (filled on request)  |
// | 4    | alias-set number: the numeric value of AliasSet (1 when the    |
// |      | key or the file is missing)                                    |
// | 5    | not set                                                        |
// | 6    | list of {index, value} of "lookup[]" (filled on request)       |
//
// The stamp says when the lines were read (inf_versions.h): once the file
// was written, or FORCEREREAD(.T.) was called, the next DB_PARAM of every
// area that holds the table reads the file again.
#pragma once

#include "db/inf_file.h"
#include "runtime/core/item.h"

namespace lexmere::db {

enum DbParamSlot : size_t {
  kParamLines = 1,
  kParamPath = 2,
  kParamFieldAliases = 3,
  kParamAliasSet = 4,
  kParamLookups = 6,
  kParamSlots = 6,
};

// DB_PARAM(1, arrays): the current area's record, read again when it is
// out of date; with arrays, slots 3 and 6 filled. NIL when no table is open.
xb::Item db_param(bool arrays);
// The current area's cached .inf lines (none when no table is open).
InfLines current_inf_lines();
// The current area's alias-set number (1 when no table is open).
int current_alias_set();

// FORCEREREAD(flag): .T. makes every area read its metadata again; .F.
// takes the current area's lines as they are. Answers whether the current
// area's next DB_PARAM reads the file (the flag itself when given).
bool force_reread(const xb::Item& flag);

// Registers DB_PARAM, DBCARGO and FORCEREREAD.
void register_db_param_functions();

}  // namespace lexmere::db
