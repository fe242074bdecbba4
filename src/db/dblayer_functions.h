// Registration of the database layer's metadata, field and record
// functions (the .inf files, field aliases, link marks, field access,
// locked writes, record text, record insertion, swapping and
// transposition, field ranges, filled-field tests, structures) and of
// LXDB_INIT$.
#pragma once

namespace lexmere::db {

void register_dblayer_functions();

}  // namespace lexmere::db
