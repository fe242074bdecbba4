// Registers the script-level imports: TEXT2DBF, SQLITE2DBF, SQLITE_DBSTRUCT
// and the SQLITE3_* functions; the HTML conversion TOHTML and CVPROC.
#pragma once

namespace lexmere::procs {
void register_import_functions();
}
