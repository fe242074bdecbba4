// Subsystem 7, procedures and data exchange: registers the script-level
// functions of the exports (EXPORT_SQL, EXPORT_SQLITE, ODBCCOPY and the
// ODBC functions, DLMCOPY, SDFCOPY, DBFCOPY, CSV_BUILD_RECORD,
// ESCAPE_ASCII_MARKS, CALC_MAX_LEN), of the imports and conversions, and
// the Procedures menu with the forms of every procedure (procedure_forms.h).
#pragma once

namespace lexmere::procs {
void registerProcs();
}
