// Registration of the script-level table functions of the database layer.
#pragma once

namespace lexmere::db {

// LXUSE, LXDBCREATE, TRUEDBF, DBFOK, LXDB_MAKE_ALIAS, LXDBFNAMEEXT,
// LXDBFNAME, SSELECT, LXEVALINFILE, LXDBSAVEAS, LXAFIELDS, LXHEADER,
// LXFIELDSETNAME.
void register_table_functions();

// LXGOTO, LXGOTOP, LXGOBOTTOM, NEXTREC, NTXOPEN, LXSETINDEX.
void register_navigation_functions();

}  // namespace lexmere::db
