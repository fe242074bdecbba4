// Registers the script-level imports: TEXT2DBF, SQLITE2DBF, SQLITE_DBSTRUCT
// and the SQLITE3_* functions; the HTML conversion TOHTML and CVPROC;
// the legacy conversions CCREAD, LEXIC, CONVTABLE, RTF_TO_LXM_DIRECT and
// UNO_PROPS.
#pragma once

namespace lexmere::procs {
void register_import_functions();
}
