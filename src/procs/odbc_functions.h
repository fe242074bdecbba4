// The seven script-level ODBC functions: ODBC_INIT, ODBC_CONNECT, ODBC_EXEC,
// ODBC_COMMIT, ODBC_DISCONNECT, ODBC_DEINIT and ODBC_DRIVERS.
#pragma once

namespace lexmere::procs {
void register_odbc_functions();
}
